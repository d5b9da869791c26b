/*
 * Decides whether the serial component is up to date. forThisSystem picks the platform's rule.
 * checkComponent walks the candidate paths of a ComponentFiles in order and judges only the first
 * one that exists. SystemComponentFiles supplies the real paths and facts. Outside Windows a
 * candidate's facts come from the name of the file its path finally resolves to.
 */
#include "dialogs/ComponentCheck.h"

#include <QtSerialPort/qtserialportversion.h>

#include <QDateTime>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSerialPort>
#include <QVersionNumber>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace qv {

bool ComponentRule::isUpToDate(const ComponentFacts& facts) const
{
    // This is a plain substring test on the formatted date, so the result depends on the system's
    // date format. With reference "2022", a date text such as "3/15/2022 10:04 AM" passes.
    if (kind == DateMentions) return facts.dateText.contains(reference);
    const QVersionNumber found = QVersionNumber::fromString(facts.version);
    const QVersionNumber least = QVersionNumber::fromString(reference);
    // If either text fails to parse, its version is null and the file counts as outdated. For
    // example, "6.4.2" against "6.4.0" passes, and "6.3.1" does not.
    return !found.isNull() && !least.isNull() && found >= least;
}

ComponentRule ComponentRule::forThisSystem()
{
#if defined(Q_OS_WIN)
    return {ComponentRule::DateMentions, QStringLiteral("2022")};
#else
    return {ComponentRule::VersionAtLeast, QStringLiteral(QTSERIALPORT_VERSION_STR)};
#endif
}

ComponentState checkComponent(const ComponentFiles& files, const ComponentRule& rule)
{
    ComponentState state;
    const QStringList candidates = files.candidates();
    for (int i = 0; i < candidates.size(); ++i) {
        if (!files.exists(candidates[i])) continue;
        const ComponentFacts facts = files.facts(candidates[i]);
        if (!facts.readable) return state;  // as an unreadable date: nothing more is set
        if (rule.isUpToDate(facts)) {
            state.text = QString::fromUtf8(kComponentUpToDate);
            state.noVisible = false;
        } else {
            // Which outdated text is shown depends on whether the first candidate or a later one
            // was found.
            state.text =
                QString::fromUtf8(i == 0 ? kComponentOutdatedFirst : kComponentOutdatedSecond);
            state.okVisible = false;
        }
        return state;
    }
    return state;
}

QString libraryVersionFromFileName(const QString& fileName)
{
    // Both patterns are anchored at the end, so only trailing dotted digits count.
    // "libQt6SerialPort.so.6.4.2" gives "6.4.2", "libfoo.6.2.dylib" gives "6.2", and a bare
    // "libQt6SerialPort.so" gives nothing.
    static const QRegularExpression soname(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"));
    static const QRegularExpression dylib(QStringLiteral("\\.(\\d+(?:\\.\\d+)*)\\.dylib$"));
    for (const QRegularExpression* pattern : {&soname, &dylib}) {
        const QRegularExpressionMatch match = pattern->match(fileName);
        if (match.hasMatch()) return match.captured(1);
    }
    return QString();
}

QStringList SystemComponentFiles::candidates() const
{
#if defined(Q_OS_WIN)
    return {QStringLiteral("c:\\windows\\SysWOW64\\MSCOMM32.OCX"),
            QStringLiteral("c:\\windows\\System32\\MSCOMM32.OCX")};
#else
    QStringList paths;
#if defined(Q_OS_UNIX)
    // The file the SerialPort code of this very process came from.
    Dl_info info{};
    // dladdr names the shared object that holds QSerialPort's meta object; a zero result or an
    // empty name adds no path.
    if (dladdr(reinterpret_cast<const void*>(&QSerialPort::staticMetaObject), &info) != 0 &&
        info.dli_fname != nullptr && info.dli_fname[0] != '\0')
        paths << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
#endif
    const QString installed = QLibraryInfo::path(QLibraryInfo::LibrariesPath) +
                              QStringLiteral("/libQt6SerialPort.so.") +
                              QString::number(QT_VERSION_MAJOR);
    // Keeps the same path from being listed twice.
    if (!paths.contains(installed)) paths << installed;
    return paths;
#endif
}

bool SystemComponentFiles::exists(const QString& path) const { return QFileInfo(path).isFile(); }

ComponentFacts SystemComponentFiles::facts(const QString& path) const
{
    const QFileInfo info(path);
    ComponentFacts facts;
#if defined(Q_OS_WIN)
    const QDateTime modified = info.lastModified();
    facts.readable = modified.isValid();
    if (facts.readable) facts.dateText = QLocale::system().toString(modified, QLocale::ShortFormat);
#else
    // A versioned library is reached through links named after its major version only.
    facts.version = libraryVersionFromFileName(QFileInfo(info.canonicalFilePath()).fileName());
    // A file name without a version leaves the version empty and the facts unreadable.
    facts.readable = !facts.version.isEmpty();
#endif
    return facts;
}

}  // namespace qv
