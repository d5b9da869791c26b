#pragma once

#include <QUrl>

namespace qv {

// Hands an address to the desktop's opener (the web browser for web pages).
class Shell {
public:
    virtual ~Shell() = default;
    virtual void openUrl(const QUrl& url) = 0;
};

}  // namespace qv
