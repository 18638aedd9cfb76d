#pragma once

#include <string>

namespace app {

// The window menu's links: each deciphers its stored address and hands it to the desktop's
// opener as it stands (an empty one too).
void OnContactQqItem();
void OnContactWwItem();
void OnOpenSiteItem();

// The address "打开官网" opens: the stored site address, or, when the build stored none, the
// program's own help page as a file:// address (empty when the page cannot be found).
std::string SiteAddress();

}  // namespace app
