// The help files, the help viewer and the About box through their widgets.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QTextBrowser>
#include <fstream>
#include <sstream>

#include "ui/AboutDialog.h"
#include "ui/HelpViewer.h"

namespace sorvel {
namespace {

// The copies beside the built program.
std::string HelpFile(const char* name) { return std::string(SORVEL_BINARY_DIR) + "/ui/" + name; }

// Every help context the program asks for must exist as an anchor named context<N> in both
// language files. The whole file is read into one string and searched for each anchor.
TEST(HelpFiles, EveryContextHasItsSectionInBothLanguages) {
    for (const char* name : {"sorvel_en.hlp", "sorvel_de.hlp"}) {
        std::ifstream in(HelpFile(name));
        // ASSERT stops at a missing file, so one failure is reported instead of eight missing
        // anchors.
        ASSERT_TRUE(in) << name;
        std::stringstream s;
        s << in.rdbuf();
        // These include the numbers the dialogs pass to their help sinks, such as 1050 and 1060.
        for (int context : {10, 1000, 1040, 1050, 1060, 1080, 1090, 1110})
            EXPECT_NE(s.str().find("name=\"context" + std::to_string(context) + "\""), std::string::npos)
                << name << " " << context;
    }
}

// Open shows the viewer and loads the file at the given anchor. The second call reuses the same
// viewer for another file and context.
TEST(HelpViewerUi, OpensTheFileAtTheContext) {
    ui::THelpViewer viewer;
    viewer.Open(HelpFile("sorvel_en.hlp"), 10);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_NE(viewer.Browser()->toPlainText().indexOf("The main window"), -1);
    viewer.Open(HelpFile("sorvel_de.hlp"), 1110);
    EXPECT_NE(viewer.Browser()->toPlainText().indexOf("Einstellungen"), -1);
}

// The version and build date gain their label prefixes. The link label opens external links
// itself, so no click handler is needed.
TEST(AboutUi, ShowsTheInformation) {
    TAboutInfo info;
    info.MakerLine = "Maker";
    info.WebAddress = "https://sorvel.example/";
    info.Version = "1.1.0.0";
    info.BuildDate = "01/02/2026";
    ui::TFAbout about(nullptr, info);
    EXPECT_EQ(about.windowTitle().toStdString(), "About");
    EXPECT_EQ(about.lblProduct->text().toStdString(), "SORVEL Halvana Secure Archive");
    EXPECT_TRUE(about.lblProduct->font().bold());
    EXPECT_EQ(about.lblVersion->text().toStdString(), "Version: 1.1.0.0");
    EXPECT_EQ(about.lblBuildDate->text().toStdString(), "Build Date: 01/02/2026");
    EXPECT_TRUE(about.lblLink->openExternalLinks());
    EXPECT_NE(about.lblLink->text().indexOf("https://sorvel.example/"), -1);
}

}  // namespace
}  // namespace sorvel
