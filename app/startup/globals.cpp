/*
 * Defines the program's shared window objects and the query run controller, and brackets their
 * life. CreateGlobals drops any earlier run and branding text, then makes fresh framework objects.
 * ReleaseGlobals ends the run controller before anything else, closes the journal, then frees the
 * strings and objects in creation order.
 */
#include "app/startup/globals.h"

#include "app/window/run_journal.h"
#include "app/window/window_menu.h"

namespace app {

platform::os::Desktop* ProgramDesktop = nullptr;
platform::os::Window MainWindow;
std::string BrandingText;
std::string BrandTitle;

std::unique_ptr<directui::Host> MainHost;
std::unique_ptr<directui::Panel> BackPanel;
std::unique_ptr<directui::Label> TitleLabel;
std::unique_ptr<directui::Picture> IconPicture;
std::unique_ptr<directui::ListView> KeywordList;
std::unique_ptr<directui::Button> ImportButton;
std::unique_ptr<directui::Button> StartButton;
std::unique_ptr<directui::Button> StopButton;
std::unique_ptr<directui::Button> ExportButton;
std::unique_ptr<directui::PopupMenu> WindowMenu;

KeywordListAccess KeywordAccess;
std::unique_ptr<QueryRunController> QueryRuns;

void CreateGlobals() {
  // Reset before KeywordList and StartButton are replaced, since an existing controller works on
  // them through KeywordAccess.
  QueryRuns.reset();
  OfferRunMenuItems({});  // offered again once a run is restored
  BrandingText.clear();
  BrandTitle.clear();
  MainHost = std::make_unique<directui::Host>();
  BackPanel = std::make_unique<directui::Panel>();
  TitleLabel = std::make_unique<directui::Label>();
  IconPicture = std::make_unique<directui::Picture>();
  KeywordList = std::make_unique<directui::ListView>();
  ImportButton = std::make_unique<directui::Button>();
  StartButton = std::make_unique<directui::Button>();
  StopButton = std::make_unique<directui::Button>();
  ExportButton = std::make_unique<directui::Button>();
  WindowMenu = std::make_unique<directui::PopupMenu>();
}

void ReleaseGlobals() {
  // Its workers use the list and the button until they have ended.
  QueryRuns.reset();
  // Closed only after the controller and its workers are gone.
  CloseRunJournal();
  BrandingText = std::string();
  BrandTitle = std::string();
  // Released in the same order CreateGlobals made them, host first.
  MainHost.reset();
  BackPanel.reset();
  TitleLabel.reset();
  IconPicture.reset();
  KeywordList.reset();
  ImportButton.reset();
  StartButton.reset();
  StopButton.reset();
  ExportButton.reset();
  WindowMenu.reset();
}

}  // namespace app
