#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One entry of a commit-list menu as the view shows it. `symbol` names an icon in ui/icons
// (empty for none); `checked` puts the check mark in the icon slot.
struct MenuChoice {
    Q_GADGET
    QML_VALUE_TYPE(menuChoice)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(bool checked MEMBER checked)
    Q_PROPERTY(bool enabled MEMBER enabled)

public:
    QString text;
    QString symbol;
    bool checked = false;
    bool enabled = true;

    bool operator==(const MenuChoice&) const = default;
};

// The commit list's texts and rules, kept out of QML so they can be tested without a window.
// Counts arrive as the session reports them: `total` is the branch's non-merge commit count
// (0 when unknown), `hunkCount` is -1 while unknown.
class CommitListLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList verbs READ verbs CONSTANT)
    // The "Keys" overlay: one {keys, action} entry per line.
    Q_PROPERTY(QVariantList keyHelp READ keyHelp CONSTANT)

public:
    // How a row's subject is coloured.
    enum class SubjectTone { Primary, Dimmed, OnSelection, Reworded };
    Q_ENUM(SubjectTone)

    using QObject::QObject;

    QList<int> depths() const { return {12, 25, 50, 100}; }
    QStringList verbs() const;
    QVariantList keyHelp() const;

    // A split needs two hunks to share out; -1 (not counted yet) allows it.
    static bool canSplit(int hunkCount);

    // The depth menu and its button. The menu offers, smallest first, the depths below the
    // history's size (every one while the size is unknown) and the depth shown now.
    Q_INVOKABLE QList<int> offeredDepths(qint64 count, qint64 total) const;
    Q_INVOKABLE QString countLabel(qint64 count, qint64 total, const QString& customBase) const;
    // The same button while a filter hides rows.
    Q_INVOKABLE QString matchLabel(qint64 matches, qint64 count) const;
    Q_INVOKABLE MenuChoice depthChoice(qint64 depth, qint64 count) const;
    Q_INVOKABLE MenuChoice allChoice(qint64 count, qint64 total) const;
    Q_INVOKABLE MenuChoice clearBaseChoice() const;
    // Why the rows are fewer than the commits, when the range holds merges.
    Q_INVOKABLE QString mergeNote(int merges) const;

    // A row.
    Q_INVOKABLE QString absorbedBadge(int absorbed) const;
    Q_INVOKABLE QString absorbedToolTip(int absorbed) const;
    Q_INVOKABLE QString splitCountText(const QString& verb, bool hasEditPlan,
                                       int bucketCount) const;
    Q_INVOKABLE SubjectTone subjectTone(const QString& verb, const QString& newMessage,
                                        bool selected) const;
    Q_INVOKABLE QString bucketTitle(const QString& subject) const;

    // The verb menu: one entry per verb, then the sheet entry (empty text when the verb has
    // no sheet). `glyph` is the verb's glyph as the theme draws it.
    Q_INVOKABLE MenuChoice verbChoice(const QString& verb, const QString& glyph,
                                      const QString& currentVerb, int hunkCount) const;
    // The key that gives a verb, as a menu shows it ("P"), and the verb a typed text gives
    // ("" for none: another text, or a Ctrl, Alt or Meta chord).
    Q_INVOKABLE QString verbKey(const QString& verb) const;
    Q_INVOKABLE QString verbForKey(const QString& text, int modifiers) const;
    Q_INVOKABLE MenuChoice sheetChoice(const QString& verb, bool hasEditPlan,
                                       const QString& newMessage) const;

    // The row's context menu.
    Q_INVOKABLE MenuChoice baseChoice(int row, int count) const;
    // Resolving a forecast conflict before Apply, and dropping such a resolution.
    Q_INVOKABLE MenuChoice resolveChoice(bool enabled) const;
    Q_INVOKABLE MenuChoice forgetResolutionChoice(bool enabled) const;

    // Keyboard: the row the selection steps to (-1 for none), and the destination for
    // movePlanItems that moves `row` one place up (delta -1) or down (+1), or -1 when it can't.
    Q_INVOKABLE int steppedRow(int row, int delta, int count) const;
    // The row Up, Down, PageUp, PageDown, Home or End select from `row` (-1 for none, or for
    // another key); a page is `pageRows` rows.
    Q_INVOKABLE int rowForKey(int key, int row, int count, int pageRows) const;
    Q_INVOKABLE int moveDestination(int row, int delta, int count) const;
};
