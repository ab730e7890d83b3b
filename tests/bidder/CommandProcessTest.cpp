// The command process against the bus library: what reaches a loopback
// instrument for each bus type and terminator, which library is taken, the
// messages of the failures, a stop during the delay, the status texts, the
// stored columns and the report lines.

#include "BusCommandFixture.h"

#include "platform/MessageQueue.h"
#include "platform/Messages.h"
#include "platform/ResourceStrings.h"
#include "richtext/RichText.h"
#include "testsupport/TempDatabase.h"

#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>

namespace
{
// Chooses the entry written into the bus library's GPIB mapping before the run. Each run asks for
// bus address 18, so only MAPPED leads its write to m_instrument.
enum MAPPING
{
    MAPPED,        // GPIB0::18::INSTR is the loopback instrument
    OTHER_ADDRESS, // only GPIB0::17::INSTR is mapped
    // The endpoint comes from ClosedEndpoint, so a connect there is refused and no bytes reach
    // m_instrument.
    CLOSED_PORT    // GPIB0::18::INSTR is mapped to a port nobody listens on
};

// One row of the parameterised run: the settings given to the process, which library each stored
// name points at, the mapping, and what must follow.
struct RunCase
{
    const char* name;
    const char* busType;
    const char* busId;
    const char* terminator;
    // Passed to SetDelayTime; the rows use only 0 and -5, and the -5 row shows that a negative
    // delay still lets the command through.
    long delay;
    // The rows SystemLibraryFirst and SystemLibraryLackingAFunction show that this one is tried
    // before the vendor library: a whole system library wins over an incomplete vendor one, and an
    // incomplete system library fails the run although the vendor one is whole.
    BusCommandFixture::LIBRARY system; // "visa32.dll"
    // Stored under "pnzrvisa32.dll" when the bus type is "ZRIB" and under "nivisa32.dll" for any
    // other bus type.
    BusCommandFixture::LIBRARY vendor; // the bus type's library
    MAPPING mapping;
    // Compared with Take: nullopt means no connection was queued, and a string holds everything
    // written before the close, so "" would mean a connection that carried nothing.
    std::optional<std::string> bytes; // none: no connection was made
    // The message ids recorded in order during Start; an empty vector means no box was shown.
    std::vector<unsigned int> shown;
};

using B = BusCommandFixture;
// Terminators "LF", "CRLF" and "CR" add "\n", "\r\n" and "\r"; "" and "lf" add nothing. Id 125 is
// the text that StatusTexts maps VISA_ERROR_INV_RSRC_NAME to, and 146 that of
// VISA_ERROR_RSRC_NFOUND. An unknown bus type with only a vendor library gets 4896, as NoLibrary
// does, and with a system library it gets 125.
const RunCase RUN_CASES[] = {
    {"ZribLf", "ZRIB", "0", "LF", 0, B::NOT_CONFIGURED, B::BUS_LIBRARY, MAPPED, "*RST\n", {}},
    {"GpibCrLf", "GPIB", "0", "CRLF", 0, B::NOT_CONFIGURED, B::BUS_LIBRARY, MAPPED, "*RST\r\n", {}},
    {"Cr", "ZRIB", "0", "CR", 0, B::NOT_CONFIGURED, B::BUS_LIBRARY, MAPPED, "*RST\r", {}},
    {"NoTerminatorNegativeDelay",
     "ZRIB",
     "0",
     "",
     -5,
     B::NOT_CONFIGURED,
     B::BUS_LIBRARY,
     MAPPED,
     "*RST",
     {}},
    {"TerminatorIsCaseSensitive",
     "ZRIB",
     "0",
     "lf",
     0,
     B::NOT_CONFIGURED,
     B::BUS_LIBRARY,
     MAPPED,
     "*RST",
     {}},
    {"SystemLibraryFirst",
     "ZRIB",
     "0",
     "LF",
     0,
     B::BUS_LIBRARY,
     B::INCOMPLETE,
     MAPPED,
     "*RST\n",
     {}},
    {"SystemLibraryLackingAFunction",
     "ZRIB",
     "0",
     "LF",
     0,
     B::INCOMPLETE,
     B::BUS_LIBRARY,
     MAPPED,
     std::nullopt,
     {4896}},
    {"NoLibrary",
     "ZRIB",
     "0",
     "LF",
     0,
     B::NOT_CONFIGURED,
     B::NOT_CONFIGURED,
     MAPPED,
     std::nullopt,
     {4896}},
    {"RelativePath",
     "ZRIB",
     "0",
     "LF",
     0,
     B::NOT_CONFIGURED,
     B::RELATIVE_PATH,
     MAPPED,
     std::nullopt,
     {4896}},
    {"MissingFunction",
     "ZRIB",
     "0",
     "LF",
     0,
     B::NOT_CONFIGURED,
     B::INCOMPLETE,
     MAPPED,
     std::nullopt,
     {4896}},
    {"UnknownBusTypeHasNoLibrary",
     "Other",
     "0",
     "LF",
     0,
     B::NOT_CONFIGURED,
     B::BUS_LIBRARY,
     MAPPED,
     std::nullopt,
     {4896}},
    {"UnknownBusTypeOpensEmptyName",
     "Other",
     "0",
     "LF",
     0,
     B::BUS_LIBRARY,
     B::NOT_CONFIGURED,
     MAPPED,
     std::nullopt,
     {125}},
    {"SerialOpensEmptyName",
     "Serial",
     "COM3",
     "LF",
     0,
     B::NOT_CONFIGURED,
     B::BUS_LIBRARY,
     MAPPED,
     std::nullopt,
     {125}},
    {"BusIdNotANumber",
     "ZRIB",
     "COM3",
     "LF",
     0,
     B::NOT_CONFIGURED,
     B::BUS_LIBRARY,
     MAPPED,
     std::nullopt,
     {125}},
    {"AddressNotMapped",
     "ZRIB",
     "0",
     "LF",
     0,
     B::NOT_CONFIGURED,
     B::BUS_LIBRARY,
     OTHER_ADDRESS,
     std::nullopt,
     {146}},
    {"NobodyListening",
     "ZRIB",
     "0",
     "LF",
     0,
     B::NOT_CONFIGURED,
     B::BUS_LIBRARY,
     CLOSED_PORT,
     std::nullopt,
     {146}},
};

// Test names show the case's name only.
void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each instance gets the fixture's own profile folder, message recorder and instrument, so no row
// sees another row's settings or bytes.
class CommandRun : public BusCommandFixture, public ::testing::WithParamInterface<RunCase>
{
};

// gtest takes parameter names only of letters, digits and underscores, each unique; the row names
// keep that rule, so they are used as they are.
std::string CaseName(const ::testing::TestParamInfo<RunCase>& info)
{
    return info.param.name;
}

// A port on the loopback interface that nobody listens on: one that was
// just given out and closed again.
std::string ClosedEndpoint()
{
    // Built in place because the instrument can be neither copied nor moved.
    std::optional<CLoopbackInstrument> gone(std::in_place);
    const std::string endpoint = gone->sEndpoint();
    // Resetting runs the destructor, which closes the listener, so nothing accepts on the returned
    // port any more.
    gone.reset();
    return endpoint;
}
} // namespace

// Stores the library paths, then the mapping, then builds and starts the process. Start runs on
// this thread, so once it returns, everything written and shown is already in m_instrument and
// m_messages.
TEST_P(CommandRun, SendsTheCommandOrTellsWhy)
{
    const RunCase& c = GetParam();
    Configure(CVisaLibrary::SYSTEM_LIBRARY, c.system);
    const bool zrib = std::string(c.busType) == "ZRIB";
    // The vendor name that does not match the bus type is cleared, so a run can load a library
    // only through the system name or the matching name. For example, the row
    // UnknownBusTypeHasNoLibrary stores a whole library under "nivisa32.dll" and still gets 4896.
    Configure(zrib ? "pnzrvisa32.dll" : "nivisa32.dll", c.vendor);
    Configure(zrib ? "nivisa32.dll" : "pnzrvisa32.dll", NOT_CONFIGURED);
    switch (c.mapping)
    {
    case MAPPED:
        Map("GPIB0::18::INSTR", m_instrument.sEndpoint());
        break;
    case OTHER_ADDRESS:
        // Only address 17 has an entry, while the process asks for 18, so the lookup fails with
        // 146 and nothing is connected.
        Map("GPIB0::17::INSTR", m_instrument.sEndpoint());
        break;
    case CLOSED_PORT:
        Map("GPIB0::18::INSTR", ClosedEndpoint());
        break;
    }

    CCommandProcess process;
    process.SetBusType(c.busType);
    process.SetBusId(c.busId);
    // Address 18 and "*RST" are common to every row, so the expected bytes are "*RST" plus the
    // row's terminator.
    process.SetBusAddress(18);
    process.SetCmd("*RST");
    process.SetTerminator(c.terminator);
    process.SetDelayTime(c.delay);
    process.Start();

    EXPECT_EQ(m_instrument.Take(), c.bytes);
    EXPECT_EQ(m_messages.GetIds(), c.shown);
    // Start ends closed, with the library it loaded unloaded again.
    EXPECT_FALSE(CVisaLibrary::Get().bIsLoaded());
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandRun, ::testing::ValuesIn(RUN_CASES), CaseName);

using CommandProcess = BusCommandFixture;

// A stop request during the delay, however long, ends the run at once,
// closed.
TEST_F(CommandProcess, StopDuringDelayUnwindsClosed)
{
    // The ZRIB vendor library and the mapping are the same as in the ZribLf row, so the command
    // reaches the instrument before the delay starts.
    Configure("pnzrvisa32.dll", BUS_LIBRARY);
    Map("GPIB0::18::INSTR", m_instrument.sEndpoint());
    CCommandProcess process;
    process.SetBusType("ZRIB");
    process.SetBusId("0");
    process.SetCmd("*CLS");
    process.SetTerminator("LF");
    // With the largest delay, only the stop can end Start, so a delay that ignored the message
    // would hang the test.
    process.SetDelayTime(std::numeric_limits<long>::max());
    // Posted before Start to this thread's queue; because Start runs on this thread, it finds the
    // message while it delays.
    CMessageQueue::Current()->PostThreadMessage(WM_PROCESS_STOP);

    EXPECT_THROW(process.Start(), CProcess::STATUS_EXCEPTION);
    EXPECT_EQ(m_instrument.Take(), "*CLS\n");
    EXPECT_FALSE(CVisaLibrary::Get().bIsLoaded());
    // The queue is empty afterwards, so the stop message was taken off by the run and cannot end a
    // later one.
    MSG left;
    EXPECT_FALSE(CMessageQueue::Current()->PeekMessage(left, 0, 0, false));
}

TEST_F(CommandProcess, StatusTexts)
{
    const struct
    {
        VisaStatus status;
        unsigned int id;
    } cases[] = {
        {VISA_SUCCESS, 4843},
        {VISA_ERROR_ALLOC, 100},
        {VISA_ERROR_INV_ACC_MODE, 110},
        {VISA_ERROR_INV_OBJECT, 122},
        {VISA_ERROR_INV_RSRC_NAME, 125},
        {VISA_ERROR_IO, 129},
        {VISA_ERROR_NSUP_OPER, 139},
        {VISA_ERROR_RSRC_NFOUND, 146},
        {VISA_ERROR_SYSTEM_ERROR, 147},
        {VISA_ERROR_TMO, 148},
        {VisaError(0x57), 150},
        {VisaError(0x01), 151}, // an error code without a text
        {1, 151},               // a warning
        {-1, 151},
    };
    // A warning (1), -1 and an error code that has no text of its own all get 151.
    for (const auto& c : cases)
        EXPECT_EQ(CCommandProcess::nVISAResult(c.status), c.id) << std::hex << c.status;

    // Every text from 100 to 150 belongs to exactly one error code.
    std::multiset<unsigned int> ids;
    // Scans all 65536 codes through VisaError and keeps every id other than 151.
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code)
        if (unsigned int id = CCommandProcess::nVISAResult(VisaError(code)); id != 151)
            ids.insert(id);
    // 51 ids with a count of 1 each in 100 to 150 means every text in that range belongs to
    // exactly one code.
    ASSERT_EQ(ids.size(), 51u);
    for (unsigned int id = 100; id <= 151; ++id)
    {
        EXPECT_EQ(ids.count(id), id == 151 ? 0u : 1u) << id;
        // value_or turns a missing resource into an empty string, so the check fails instead of
        // reading nothing; 151 must load as well.
        EXPECT_FALSE(resource_strings::Load(id).value_or(CString()).IsEmpty()) << id;
    }
}

TEST_F(CommandProcess, ReportHasOneLineASetting)
{
    CCommandProcess process;
    process.SetBusType("GPIB");
    process.SetBusId("1");
    process.SetBusAddress(7);
    process.SetCmd("SYST:PRES");
    process.SetTerminator("CRLF");
    process.SetDelayTime(5);

    CRichText report;
    // sGetReport returns RTF; it is parsed back so that the text and the indents can be checked.
    ASSERT_TRUE(report.SetTextRTF(process.sGetReport(3)));
    EXPECT_EQ(report.sGetPlainText(), "Command: SYST:PRES\r\n"
                                      "Bus ID: 1\r\n"
                                      "Bus Type: GPIB\r\n"
                                      "Bus Address: 7\r\n"
                                      "Command Terminator: CRLF\r\n"
                                      "Delay Time: 5 sec\r\n");
    // The report is built at level 3 and every paragraph is indented by half an inch per level: 3
    // * 1440 / 2 = 2160 twips, at 1440 twips to the inch.
    for (const CRichParagraph& paragraph : report.GetParagraphs())
        EXPECT_EQ(paragraph.format.nLeftIndent, 3 * 1440 / 2);
}

// TempDatabase supplies SaveNew, Columns and Load.
class CommandProcessDB : public BusCommandFixture, public TempDatabase
{
};

TEST_F(CommandProcessDB, SettingsAreStoredAndCopied)
{
    CCommandProcess process;
    // Before any setter is called, the bus address is already 18.
    EXPECT_EQ(process.nGetBusAddress(), 18);
    process.SetName("Reset");
    process.SetBusType("ZRIB");
    process.SetBusId("2");
    process.SetBusAddress(9);
    process.SetCmd("*RST");
    process.SetTerminator("CR");
    process.SetDelayTime(4);
    SaveNew(process, true, false);

    const std::vector<std::string> columns = Columns("CCommandProcess");
    const std::vector<std::string> own = {"Bus Type", "Bus ID",     "Bus Address",
                                          "Command",  "Terminator", "Delay Time"};
    ASSERT_GE(columns.size(), own.size());
    // The process's own six columns come last, after any others, in this order.
    EXPECT_EQ(std::vector<std::string>(columns.end() - 6, columns.end()), own);

    CCommandProcess back;
    EXPECT_EQ(Load(back), "");
    std::unique_ptr<CTreeNode> clone(back.pClone());
    CCommandProcess assigned;
    assigned = back;
    // A loaded copy, its clone and an assigned copy must all carry the six settings; the name is
    // checked on the loaded one only.
    for (const CCommandProcess* copy : std::initializer_list<const CCommandProcess*>{
             &back, dynamic_cast<const CCommandProcess*>(clone.get()), &assigned})
    {
        EXPECT_EQ(copy->sGetBusType(), "ZRIB");
        EXPECT_EQ(copy->sGetBusId(), "2");
        EXPECT_EQ(copy->nGetBusAddress(), 9);
        EXPECT_EQ(copy->sGetCmd(), "*RST");
        EXPECT_EQ(copy->sGetTerminator(), "CR");
        EXPECT_EQ(copy->lGetDelayTime(), 4);
    }
    EXPECT_EQ(back.sGetName(), "Reset");
}

// A first start writes the program's own bus library into a profile that has
// no section "VISA" yet; a command step then reaches the instrument that a
// GPIB address is mapped to, with nothing configured by hand.
TEST_F(CommandProcess, AFirstStartMakesTheOwnBusLibraryTheOneTheStepsLoad)
{
    // The folder that holds the built bus library, given as the program folder in the first case.
    const CString beside(std::filesystem::path(BUS_LIBRARY_PATH).parent_path().string());
    const struct
    {
        const char* what;
        std::function<void()> before;
        CString programFolder;
        bool bWritten;
        std::optional<std::string> bytes;
        std::vector<unsigned int> shown;
    } cases[] = {
        {"a fresh profile", [] {}, beside, true, "*RST\n", {}},
        {"the user's section stays",
         [] { Configure("nivisa32.dll", NOT_CONFIGURED); },
         beside,
         false,
         std::nullopt,
         {4896}},
        {"no library beside the program",
         [] {},
         CString(m_config.Path().string()),
         false,
         std::nullopt,
         {4896}},
        {"a program folder that is not known", [] {}, CString(), false, std::nullopt, {4896}},
    };
    for (const auto& c : cases)
    {
        // Each case gets its own profile folder without a "VISA" section, while m_config stays on
        // as a folder that has no bus library in it.
        ConfigHome fresh;
        // m_messages keeps the boxes of earlier cases, so only those added in this case are
        // compared.
        const size_t shownBefore = m_messages.GetIds().size();
        c.before();
        // Returns true only when it wrote the path. In the second case, Configure has already put
        // the user's entry into the section, so nothing is written although the library is there.
        EXPECT_EQ(CVisaLibrary::bInstallOwnLibrary(c.programFolder), c.bWritten) << c.what;
        if (c.bWritten)
        {
            EXPECT_EQ(CVisaLibrary::sGetConfiguredPath(CVisaLibrary::SYSTEM_LIBRARY),
                      CString((std::filesystem::path(beside.str()) / "libvisa.so").string()))
                << c.what;
        }
        // Written once only: a second start leaves it.
        EXPECT_FALSE(CVisaLibrary::bInstallOwnLibrary(c.programFolder)) << c.what;
        // The bus type is GPIB and "nivisa32.dll" is never set to a library here, so only a system
        // library written by bInstallOwnLibrary can carry the command; every other case gets 4896.
        Map("GPIB0::18::INSTR", m_instrument.sEndpoint());

        CCommandProcess process;
        process.SetBusType("GPIB");
        process.SetBusId("0");
        process.SetBusAddress(18);
        process.SetCmd("*RST");
        process.SetTerminator("LF");
        process.Start();
        EXPECT_EQ(m_instrument.Take(), c.bytes) << c.what;
        const std::vector<unsigned int> shown = m_messages.GetIds();
        EXPECT_EQ(
            std::vector<unsigned int>(shown.begin() + std::ptrdiff_t(shownBefore), shown.end()),
            c.shown)
            << c.what;
    }
}
