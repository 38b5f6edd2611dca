/*
 * Builds light and dark palettes from fixed colours and applies the chosen one to the application,
 * or a cleared palette when the system setting is chosen. It then copies the application palette
 * into each top-level window's QML palette object. follow applies the preference once, again on
 * every appearanceChanged, and installs an application-wide event filter so windows shown later
 * are painted at their Show event. paint reads the application palette, so it must run after
 * setPalette, and apply keeps that order.
 */
#include "Appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QWindow>

namespace {
// lightPalette and darkPalette fill these fourteen fields by position, so the declaration order
// decides which colour lands where; reordering fields silently swaps colours.
struct Colours {
    QColor window, text, base, alternateBase, button, highlight, disabledText, placeholder;
    QColor light, midlight, mid, dark, shadow, link;
};

QPalette palette(const Colours& c) {
    QPalette p;
    // Roles set without a group apply to every group; WindowText, Text and ButtonText share one
    // colour, and BrightText and HighlightedText are fixed white.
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
    // The Disabled overrides come after the all-groups loop, because a later setColor without a
    // group would overwrite them again.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.mid);
    return p;
}
// Qt Quick Controls (6.4) draw an ApplicationWindow's controls and popups from the style's
// palette, which never hears of the application's. A window's own palette reaches all of them,
// so each window gets the application's colours, role by role through its palette object.
void paint(QWindow* window) {
    // The QML palette is reached through the meta-object as a plain QObject; a window without such
    // a property is left as it is.
    auto* windowPalette = window->property("palette").value<QObject*>();
    if (!windowPalette)
        return;
    const QPalette colours = QGuiApplication::palette();
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    // Each group name is a property of the palette object that holds that group's colours; a group
    // that cannot be found is skipped, not fatal.
    for (const auto& [name, group] :
         {std::pair{"active", QPalette::Active}, std::pair{"inactive", QPalette::Inactive},
          std::pair{"disabled", QPalette::Disabled}}) {
        auto* colourGroup = windowPalette->property(name).value<QObject*>();
        if (!colourGroup)
            continue;
        // Walks every ColorRole enumerator; NoRole and NColorRoles are bounds rather than real
        // roles, so they are skipped.
        for (int i = 0; i < roles.keyCount(); ++i) {
            const auto role = static_cast<QPalette::ColorRole>(roles.value(i));
            if (role == QPalette::NoRole || role >= QPalette::NColorRoles)
                continue;
            // The QML property is the enum key with its first letter lowercased: "WindowText"
            // becomes "windowText".
            QByteArray property(roles.key(i));
            property[0] = static_cast<char>(QChar::toLower(property[0]));
            colourGroup->setProperty(property.constData(), colours.color(group, role));
        }
    }
}

// Windows shown after a change (the preferences, a second window) are painted as they appear.
class WindowPainter : public QObject {
public:
    using QObject::QObject;
    // Returns false so the Show event still reaches the window; the filter only watches.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWindowType())
            paint(static_cast<QWindow*>(watched));
        return false;
    }
};
} // namespace

QPalette Appearance::lightPalette() {
    return palette({QColor(0xef, 0xef, 0xef), QColor(0x1d, 0x1d, 0x1f), Qt::white,
                    QColor(0xf5, 0xf5, 0xf5), QColor(0xf2, 0xf2, 0xf2), QColor(0x1d, 0x64, 0xb0),
                    QColor(0x9a, 0x9a, 0x9e), QColor(0x6b, 0x6b, 0x70), Qt::white,
                    QColor(0xe3, 0xe3, 0xe3), QColor(0xa0, 0xa0, 0xa0), QColor(0x6e, 0x6e, 0x72),
                    QColor(0x22, 0x22, 0x22), QColor(0x1a, 0x5f, 0xb4)});
}

QPalette Appearance::darkPalette() {
    return palette({QColor(0x2b, 0x2b, 0x2e), QColor(0xe8, 0xe8, 0xea), QColor(0x1e, 0x1e, 0x20),
                    QColor(0x26, 0x26, 0x29), QColor(0x3a, 0x3a, 0x3e), QColor(0x2d, 0x63, 0xc4),
                    QColor(0x74, 0x74, 0x7a), QColor(0x9a, 0x9a, 0xa0), QColor(0x4a, 0x4a, 0x4f),
                    QColor(0x42, 0x42, 0x46), QColor(0x30, 0x30, 0x33), QColor(0x1a, 0x1a, 0x1c),
                    QColor(0x0c, 0x0c, 0x0d), QColor(0x8a, 0xb8, 0xff)});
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
        // Windows already open keep their own copy in their palette object, so each is repainted
        // here.
        for (QWindow* window : QGuiApplication::topLevelWindows())
            paint(window);
    };
    apply();
    // apply holds preferences by reference, so the Preferences object must outlive this
    // connection, which lives as long as qApp.
    QObject::connect(&preferences, &Preferences::appearanceChanged, qApp, apply);
    // The filter is owned by qApp and stays installed for the whole run.
    qApp->installEventFilter(new WindowPainter(qApp));
}
