#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace qv {

class Folders;
struct AppState;

// idioma.txt: the remembered interface language, one line " N " ended by CR LF.
//
// It lives in the settings folder. When that folder cannot be written (a portable
// copy on a read-only medium) the choice goes to a copy in the user's configuration
// folder instead. That copy, while it exists, is the newer choice, so it is read
// first; a later save that reaches the settings folder removes it, so the settings
// folder is the one place again. When both folders are the same (a packaged build)
// there is only the one file.
class LanguageSetting {
public:
    explicit LanguageSetting(const Folders& folders);

    // The file in the settings folder.
    QString path() const;
    // The copy in the user's configuration folder, kept only while the settings
    // folder cannot be written.
    QString fallbackPath() const;
    // LoadLanguageSetting: sets the language from the file; Portuguese when it is
    // missing, unreadable, not a regular file or holds anything but 2 or 3.
    void load(AppState& state) const;
    // SaveLanguageSetting: rewrites the file (or the fallback copy); a failure of
    // both is silently ignored.
    void save(int languageNumber) const;

    // The language a file's content selects.
    static std::uint8_t languageOf(const QByteArray& content);

    // More than the one short line a valid file holds is never read.
    static constexpr int kMaxBytes = 64;

private:
    bool hasSeparateFallback() const;

    const Folders& m_folders;
};

}  // namespace qv
