#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// The About window's check of the serial component the program relies on.
//
// On Windows that is the serial communications control, MSCOMM32.OCX, looked for in the
// 64-bit system folder and then in the system folder; it counts as up to date when its
// last-modification date, written in the system's general date format, contains "2022".
//
// Elsewhere the serial back end is Qt's SerialPort library, so the check looks at the file
// the program actually loaded it from, then at the copy in Qt's library folder. A date says
// nothing about such a library, so the rule there is: up to date when the library's version
// (read from the real file's name, libQt6SerialPort.so.6.4.2 -> 6.4.2) is at least the
// version the program was built against. An unreadable version counts as an unreadable
// date does: nothing is reported.

// What is known about one candidate file that exists.
struct ComponentFacts {
    bool readable = false;  // the date or version below could be read
    QString dateText;       // last modification, short date then time, system format
    QString version;        // the library's version, e.g. "6.4.2"
};

// The file system as the check sees it; tests script it.
class ComponentFiles {
public:
    virtual ~ComponentFiles() = default;
    // The files to try, in order.
    virtual QStringList candidates() const = 0;
    virtual bool exists(const QString& path) const = 0;
    virtual ComponentFacts facts(const QString& path) const = 0;
};

// The rule that says whether a found file is up to date.
struct ComponentRule {
    enum Kind { DateMentions, VersionAtLeast };
    Kind kind = VersionAtLeast;
    QString reference;  // the text the date must contain, or the least version

    bool isUpToDate(const ComponentFacts& facts) const;
    // Windows: the date must mention "2022"; elsewhere: the SerialPort version built against.
    static ComponentRule forThisSystem();
};

// What the window shows: the state text and which of the two marks stay visible.
struct ComponentState {
    QString text;
    bool okVisible = true;
    bool noVisible = true;
};

inline constexpr char kComponentUpToDate[] = "DLL Atualizada - Updated";
inline constexpr char kComponentOutdatedFirst[] = "DLL Desatualizada - Outdated";
inline constexpr char kComponentOutdatedSecond[] = "DLL Desatualizada - Uutdated";

// The first candidate that exists is the only one examined. Nothing found, or facts that
// cannot be read, leave the text empty and both marks visible.
ComponentState checkComponent(const ComponentFiles& files, const ComponentRule& rule);

// "libQt6SerialPort.so.6.4.2" -> "6.4.2"; the empty text when the name carries no version.
QString libraryVersionFromFileName(const QString& fileName);

// The real file system and, outside Windows, the library this program was loaded with.
class SystemComponentFiles : public ComponentFiles {
public:
    QStringList candidates() const override;
    bool exists(const QString& path) const override;
    ComponentFacts facts(const QString& path) const override;
};

}  // namespace qv
