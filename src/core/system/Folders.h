#pragma once

#include <QString>

namespace qv {

// Folders outside the program's control. Paths use '/' and have no trailing separator.
class Folders {
public:
    virtual ~Folders() = default;
    // The folder that holds the program file.
    virtual QString programFolder() const = 0;
    // Where idioma.txt and max.txt live: the program's folder in a portable build,
    // the user's configuration folder in a packaged one.
    virtual QString settingsFolder() const = 0;
    // The user's own configuration folder: where a setting goes when the settings
    // folder cannot be written (a portable copy on a read-only medium). It may not
    // exist yet.
    virtual QString configFolder() const = 0;
    // The current user's Desktop folder; it may not exist, and none is created.
    virtual QString desktopFolder() const = 0;
};

}  // namespace qv
