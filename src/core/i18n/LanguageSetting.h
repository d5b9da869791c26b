#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace qv {

class Folders;
struct AppState;

// idioma.txt: the remembered interface language, one line " N " ended by CR LF.
class LanguageSetting {
public:
    explicit LanguageSetting(const Folders& folders);

    QString path() const;
    // LoadLanguageSetting: sets the language from the file; Portuguese when it is
    // missing, unreadable or holds anything but 2 or 3.
    void load(AppState& state) const;
    // SaveLanguageSetting: rewrites the file; a failure is silently ignored.
    void save(int languageNumber) const;

    // The language a file's content selects.
    static std::uint8_t languageOf(const QByteArray& content);

private:
    const Folders& m_folders;
};

}  // namespace qv
