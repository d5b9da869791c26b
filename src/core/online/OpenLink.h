#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace qv {

class Program;

// The web address a link may be opened as: an http or https address with a host.
// Links come from the network, so anything else (a local file or program, another
// scheme such as javascript: or file:, the empty text) has none. Blanks around the
// link are not part of the address.
std::optional<QUrl> openableLink(const QString& target);

// Hands a web page to the desktop's opener (the browser). Targets without an
// openable address are ignored silently, as are the opener's own failures.
void OpenLink(Program& program, const QString& target);

}  // namespace qv
