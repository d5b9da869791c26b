#pragma once

#include <QString>

namespace qv {

// What a message box looks like and which buttons it has. The values are the
// classic message-box style numbers, which the catalogue's texts were written for.
enum class MessageKind : int {
    Plain = 0,         // OK button, no icon
    Critical = 16,     // OK button, critical (stop) icon
    Question = 36,     // Yes and No buttons, question icon
    Information = 64,  // OK button, information icon
};

// The button that closed a message box.
enum class MessageAnswer : int {
    Ok = 1,
    Yes = 6,
    No = 7,
};

// Every modal box the program shows goes through here.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal box and returns the answer. An empty title shows the program's title.
    virtual MessageAnswer messageBox(const QString& text, MessageKind kind,
                                     const QString& title) = 0;
    // The three-language notice window: one text per language, shown modally.
    virtual void notice(const QString& title, const QString& portuguese, const QString& english,
                        const QString& spanish) = 0;
};

// The program's own title, used where a box has no title of its own.
inline QString programTitle() { return QStringLiteral("Quillon Varda"); }

}  // namespace qv
