#pragma once

#include <QString>

namespace qv {

// Message box styles and answers, with the values the rest of the program uses.
enum MessageStyle : int {
    StylePlain = 0,           // OK button, no icon
    StyleCritical = 16,       // OK button, critical (stop) icon
    StyleYesNoQuestion = 36,  // Yes and No buttons, question icon
    StyleInformation = 64,    // OK button, information icon
};

enum MessageAnswer : int {
    AnswerOk = 1,
    AnswerYes = 6,
    AnswerNo = 7,
};

// Every modal box the program shows goes through here.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal box and returns the answer. An empty title shows the program's title.
    virtual int messageBox(const QString& text, int style, const QString& title) = 0;
    // The three-language notice window: one text per language, shown modally.
    virtual void notice(const QString& title, const QString& portuguese, const QString& english,
                        const QString& spanish) = 0;
};

// The program's own title, used where a box has no title of its own.
inline QString programTitle() { return QStringLiteral("Quillon Varda"); }

}  // namespace qv
