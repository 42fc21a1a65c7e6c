// Help, About and Support. The language picks the help file only when Help runs; the dialogs' Help
// buttons use the file it last chose.
#include "app/AboutInfo.h"
#include "app/main/FMain.h"

namespace sorvel {

void TFMain::HelpCommand() {
    m_helpFile = m_env.ProgramDir + "sorvel_en.hlp";
    if (m_language == TLanguage::German) m_helpFile = m_env.ProgramDir + "sorvel_de.hlp";
    m_window.OpenHelpFile(m_helpFile, 10);
}

void TFMain::AboutCommand() { m_window.ShowAbout(MakeAboutInfo(m_env.ProgramPath, m_locale)); }

void TFMain::SupportCommand() { m_window.ShowInformation(SupportText()); }

}  // namespace sorvel
