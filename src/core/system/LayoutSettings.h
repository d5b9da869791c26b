#pragma once

#include <QString>
#include <optional>

namespace qv {

class Folders;

// Sizes the user gave parts of the windows (the faults panel's width), kept for the
// next run in an INI file in the user's configuration folder. A file that cannot be
// read or written only means the sizes start from their defaults.
class LayoutSettings {
public:
    explicit LayoutSettings(const Folders& folders);

    std::optional<int> number(const QString& key) const;
    void setNumber(const QString& key, int value);
    QString filePath() const { return m_path; }

private:
    QString m_path;
};

}  // namespace qv
