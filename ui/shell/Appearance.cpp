#include "Appearance.h"

#include <QGuiApplication>

namespace {
struct Colours {
    QColor window, text, base, alternateBase, button, highlight, disabledText, placeholder;
    QColor light, midlight, mid, dark, shadow, link;
};

QPalette palette(const Colours& c) {
    QPalette p;
    for (const auto& [role, colour] : std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{
             {QPalette::Window, c.window},
             {QPalette::WindowText, c.text},
             {QPalette::Base, c.base},
             {QPalette::AlternateBase, c.alternateBase},
             {QPalette::Text, c.text},
             {QPalette::Button, c.button},
             {QPalette::ButtonText, c.text},
             {QPalette::BrightText, Qt::white},
             {QPalette::Highlight, c.highlight},
             {QPalette::HighlightedText, Qt::white},
             {QPalette::ToolTipBase, c.button},
             {QPalette::ToolTipText, c.text},
             {QPalette::PlaceholderText, c.placeholder},
             {QPalette::Light, c.light},
             {QPalette::Midlight, c.midlight},
             {QPalette::Mid, c.mid},
             {QPalette::Dark, c.dark},
             {QPalette::Shadow, c.shadow},
             {QPalette::Link, c.link},
         })
        p.setColor(role, colour);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.mid);
    return p;
}
} // namespace

QPalette Appearance::lightPalette() {
    return palette({QColor(0xef, 0xef, 0xef), QColor(0x1d, 0x1d, 0x1f), Qt::white,
                    QColor(0xf5, 0xf5, 0xf5), QColor(0xf2, 0xf2, 0xf2), QColor(0x30, 0x8c, 0xc6),
                    QColor(0x9a, 0x9a, 0x9e), QColor(0x8a, 0x8a, 0x90), Qt::white,
                    QColor(0xe3, 0xe3, 0xe3), QColor(0xa0, 0xa0, 0xa0), QColor(0x6e, 0x6e, 0x72),
                    QColor(0x22, 0x22, 0x22), QColor(0x1f, 0x6f, 0xd0)});
}

QPalette Appearance::darkPalette() {
    return palette({QColor(0x2b, 0x2b, 0x2e), QColor(0xe8, 0xe8, 0xea), QColor(0x1e, 0x1e, 0x20),
                    QColor(0x26, 0x26, 0x29), QColor(0x3a, 0x3a, 0x3e), QColor(0x2f, 0x6f, 0xd6),
                    QColor(0x74, 0x74, 0x7a), QColor(0x8a, 0x8a, 0x90), QColor(0x4a, 0x4a, 0x4f),
                    QColor(0x42, 0x42, 0x46), QColor(0x30, 0x30, 0x33), QColor(0x1a, 0x1a, 0x1c),
                    QColor(0x0c, 0x0c, 0x0d), QColor(0x6a, 0xa8, 0xf0)});
}

void Appearance::follow(Preferences& preferences) {
    const auto apply = [&preferences] {
        switch (preferences.appearance()) {
        case Preferences::LightAppearance:
            QGuiApplication::setPalette(lightPalette());
            break;
        case Preferences::DarkAppearance:
            QGuiApplication::setPalette(darkPalette());
            break;
        case Preferences::SystemAppearance:
            // An empty palette resolves every colour from the platform theme again.
            QGuiApplication::setPalette(QPalette());
            break;
        }
    };
    apply();
    QObject::connect(&preferences, &Preferences::appearanceChanged, qApp, apply);
}
