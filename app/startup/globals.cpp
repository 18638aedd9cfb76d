#include "app/startup/globals.h"

#include "app/window/run_journal.h"
#include "app/window/window_menu.h"

namespace app {

platform::os::Desktop* ProgramDesktop = nullptr;
platform::os::Window MainWindow;
std::string BrandingText;
std::string BrandTitle;

std::unique_ptr<directui::Ex_Host> MainHost;
std::unique_ptr<directui::Ex_Panel> BackPanel;
std::unique_ptr<directui::Ex_Label> TitleLabel;
std::unique_ptr<directui::Ex_Picture> IconPicture;
std::unique_ptr<directui::Ex_ListView> KeywordList;
std::unique_ptr<directui::Ex_Button> ImportButton;
std::unique_ptr<directui::Ex_Button> StartButton;
std::unique_ptr<directui::Ex_Button> StopButton;
std::unique_ptr<directui::Ex_Button> ExportButton;
std::unique_ptr<directui::Ex_PopupMenu> WindowMenu;
std::unique_ptr<directui::Ex_Label> ListOverlayLabel;

KeywordListAccess KeywordAccess;
std::unique_ptr<QueryRunController> QueryRuns;

void CreateGlobals() {
  QueryRuns.reset();
  OfferRunMenuItems(false);  // offered again once a run is restored
  BrandingText.clear();
  BrandTitle.clear();
  MainHost = std::make_unique<directui::Ex_Host>();
  BackPanel = std::make_unique<directui::Ex_Panel>();
  TitleLabel = std::make_unique<directui::Ex_Label>();
  IconPicture = std::make_unique<directui::Ex_Picture>();
  KeywordList = std::make_unique<directui::Ex_ListView>();
  ImportButton = std::make_unique<directui::Ex_Button>();
  StartButton = std::make_unique<directui::Ex_Button>();
  StopButton = std::make_unique<directui::Ex_Button>();
  ExportButton = std::make_unique<directui::Ex_Button>();
  WindowMenu = std::make_unique<directui::Ex_PopupMenu>();
  ListOverlayLabel = std::make_unique<directui::Ex_Label>();
}

void ReleaseGlobals() {
  // Its workers use the list and the button until they have ended.
  QueryRuns.reset();
  CloseRunJournal();
  BrandingText = std::string();
  BrandTitle = std::string();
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
  ListOverlayLabel.reset();
}

}  // namespace app
