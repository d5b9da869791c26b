#include "i18n/LanguageSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "system/AppState.h"
#include "system/Folders.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace qv {

namespace {

const QLatin1String kFileName("/idioma.txt");

#ifdef Q_OS_UNIX
// Anything at the path that is not a regular file (a FIFO, a device, a socket, a
// folder) is left unopened when seen beforehand: opening a serial device alone
// toggles its lines. The fstat after opening is what decides, without a race.
bool isOtherThanRegularFile(const QByteArray& name)
{
    struct stat status {};
    return ::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

// O_NONBLOCK: a FIFO without a writer (or reader) must not hold the program up.
int openRegular(const QByteArray& name, int flags)
{
    if (isOtherThanRegularFile(name)) return -1;
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
#endif

// At most kMaxBytes of a regular file; false when there is no regular file to read.
bool readStart(const QString& path, QByteArray& content)
{
    content.clear();
#ifdef Q_OS_UNIX
    const int fd = openRegular(QFile::encodeName(path), O_RDONLY);
    if (fd < 0) return false;
    content.resize(LanguageSetting::kMaxBytes);
    qsizetype got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, size_t(content.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    content.truncate(got);
    return true;
#else
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    content = file.read(LanguageSetting::kMaxBytes);
    return true;
#endif
}

// Replaces a regular file's content (creating it when missing); false when not all
// of it was written.
bool writeWhole(const QString& path, const QByteArray& content)
{
#ifdef Q_OS_UNIX
    const int fd = openRegular(QFile::encodeName(path), O_WRONLY | O_CREAT);
    if (fd < 0) return false;
    // Truncated only once it is known to be a regular file.
    bool ok = ::ftruncate(fd, 0) == 0;
    qsizetype done = 0;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += n;
    }
    return ::close(fd) == 0 && ok;
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool ok = file.write(content) == content.size();
    file.close();
    return ok && file.error() == QFileDevice::NoError;
#endif
}

}  // namespace

LanguageSetting::LanguageSetting(const Folders& folders) : m_folders(folders) {}

QString LanguageSetting::path() const { return m_folders.settingsFolder() + kFileName; }

QString LanguageSetting::fallbackPath() const { return m_folders.configFolder() + kFileName; }

bool LanguageSetting::hasSeparateFallback() const
{
    const QString settings = m_folders.settingsFolder();
    const QString config = m_folders.configFolder();
    if (config.isEmpty() || QDir::cleanPath(settings) == QDir::cleanPath(config)) return false;
    // The same folder under another name (a link) holds the same file: removing the
    // "fallback" would remove the choice just written.
    const QString canonical = QFileInfo(config).canonicalFilePath();
    return canonical.isEmpty() || canonical != QFileInfo(settings).canonicalFilePath();
}

std::uint8_t LanguageSetting::languageOf(const QByteArray& content)
{
    // Only the first line counts, and only CR ends it: an LF stays part of the line.
    const qsizetype end = content.indexOf('\r');
    QByteArray line = content.left(end < 0 ? content.size() : end);
    line.replace(' ', QByteArray());
    if (line == "2") return 2;
    if (line == "3") return 3;
    return 1;
}

void LanguageSetting::load(AppState& state) const
{
    QByteArray content;
    // Missing, unreadable or not a regular file: nothing read, Portuguese.
    if (!(hasSeparateFallback() && readStart(fallbackPath(), content))) readStart(path(), content);
    state.languageId = languageOf(content);
}

void LanguageSetting::save(int languageNumber) const
{
    const QByteArray content = " " + QByteArray::number(languageNumber) + " \r\n";
    const bool separate = hasSeparateFallback();
    if (writeWhole(path(), content)) {
        if (separate && QFileInfo(fallbackPath()).exists() && !QFile::remove(fallbackPath())) {
            // A copy that stays would hide this choice: it says the same instead.
            writeWhole(fallbackPath(), content);
        }
        return;
    }
    if (!separate) return;
    QDir().mkpath(m_folders.configFolder());
    writeWhole(fallbackPath(), content);
}

}  // namespace qv
