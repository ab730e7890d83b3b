#include "mainapp/ProgramServices.h"

#include "devices/AssetServerConnection.h"
#include "devices/bus/AssetServerChoice.h"
#include "platform/DateForm.h"
#include "processes/quillet/ui/QtReportPrinter.h"
#include "richtext/TextMeasure.h"
#include "toolwell/AppAccess.h"
#include "toolwell/ui/QtMessagePump.h"
#include "toolwell/ui/QtUserMessages.h"
#include "widgery/ui/QtDateForm.h"
#include "widgery/ui/QtTextMeasure.h"

#include <memory>

namespace
{
std::unique_ptr<CQtUserMessages> g_userMessages;
std::unique_ptr<CQtReportPrinter> g_reportPrinter;
} // namespace

namespace program_services
{
void Install(const CString& programFolder)
{
    qt_message_pump::Install();
    g_userMessages = std::make_unique<CQtUserMessages>();
    user_messages::Install(g_userMessages.get());
    text_measure::Install(std::make_shared<CQtTextMeasure>());
    date_form::Install(std::make_shared<CQtDateForm>());
    g_reportPrinter = std::make_unique<CQtReportPrinter>();
    report_printer::Install(g_reportPrinter.get());
    // Drivers only from the folder beside the program (none without one).
    CString driverFolder;
    if (!programFolder.IsEmpty())
    {
        driverFolder = programFolder;
        driverFolder += "drivers";
    }
    // The texts before the choice of the asset server: where the server
    // cannot be reached, the choice says so in the program's own words.
    LoadLanguageResources();
    asset_server_choice::InstallAssetServerSource(driverFolder);
}

void Uninstall()
{
    CAssetServerConnection::SetServerSource({});
    report_printer::Install(nullptr);
    g_reportPrinter.reset();
    date_form::Install(nullptr);
    text_measure::Install(nullptr);
    user_messages::Install(nullptr);
    g_userMessages.reset();
    qt_message_pump::Uninstall();
}
} // namespace program_services
