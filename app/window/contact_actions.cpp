/*
 * Opens the window menu's contact and site links with the desktop's opener, each address
 * deciphered from its stored text, the site link falling back to the help page as a file address.
 */
#include "app/window/contact_actions.h"

#include <filesystem>
#include <optional>

#include "app/startup/stored_texts.h"
#include "app/window/help_page.h"
#include "app/window/web_address.h"

namespace app {

void OnContactQqItem() {
  OpenWithDesktop(DecipherStoredText(kStoredQqAddress));
}

void OnContactWwItem() {
  OpenWithDesktop(DecipherStoredText(kStoredWangwangAddress));
}

void OnOpenSiteItem() {
  OpenWithDesktop(SiteAddress());
}

// A stored site address wins; only an empty one leads to the help page search.
std::string SiteAddress() {
  std::string address = DecipherStoredText(kStoredSiteAddress);
  if (!address.empty()) return address;
  const std::optional<std::string> page = FindHelpPage();
  if (!page) return {};
  std::error_code ignored;
  // A failed absolute() gives an empty path, so the page's path as found is used instead.
  const std::filesystem::path absolute = std::filesystem::absolute(*page, ignored);
  return FileAddress(absolute.empty() ? *page : absolute.string());
}

}  // namespace app
