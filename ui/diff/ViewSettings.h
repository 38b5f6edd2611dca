/*
 * Declares a QML singleton with wordWrap and lineNumbers as notifying properties. Each setter
 * stores its value under one of the key constants below, so QML bindings and the stored preference
 * change together.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The diff pane's two toggles: global, stored at once, the same in every tab.
class ViewSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap NOTIFY wordWrapChanged)
    Q_PROPERTY(bool lineNumbers READ lineNumbers WRITE setLineNumbers NOTIFY lineNumbersChanged)

public:
    // The constructor reads these keys and the setters write them in the application's QSettings,
    // so both sides must use these same strings.
    static constexpr auto wordWrapKey = "diff.wordWrap";
    static constexpr auto lineNumbersKey = "diff.lineNumbers";

    explicit ViewSettings(QObject* parent = nullptr);

    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    bool lineNumbers() const { return m_lineNumbers; }
    void setLineNumbers(bool on);

signals:
    void wordWrapChanged();
    void lineNumbersChanged();

private:
    bool m_wordWrap;
    bool m_lineNumbers;
};
