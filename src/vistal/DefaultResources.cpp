// The resource library of a new resource database and a new test's
// equipment folder (vistal/DefaultTrees.h).

#include "devices/AutoDeviceFolder.h"
#include "devices/Device.h"
#include "devices/DeviceFolder.h"
#include "devices/EMIReceiver.h"
#include "devices/MeasurementResources.h"
#include "devices/SignalPath.h"
#include "devices/TestResourceFolder.h"
#include "lexicon/Lexicon.h"
#include "ordovan/SignalList.h"
#include "support/Folder.h"
#include "support/LimitLine.h"
#include "support/ProtoNode.h"
#include "vistal/DefaultNode.h"
#include "vistal/DefaultTrees.h"
#include "vistal/ViewClasses.h"

#include <memory>

namespace
{
// String id of the root's name, loaded in the current language at build time.
constexpr unsigned int IDS_SYSTEM_RESOURCES = 336;

// LIMIT_LINES, LIMIT_FOLDER_PROTO and LIMIT_LINE_PROTO nest three deep: the folder prototype hangs
// on the folder and the limit-line prototype hangs on the folder prototype. All three carry type
// 360, which is also the limit-line prototype's name.
const DEFAULT_NODE LIMIT_LINES = {.nName = 348,
                                  .pClass = RUNTIME_CLASS(CFolder),
                                  .nType = 360,
                                  .lFlags = default_flags::NEW_MOVE_RENAME_DELETE,
                                  .bReadOnly = true};
const DEFAULT_NODE LIMIT_FOLDER_PROTO = {.nName = 362,
                                         .pClass = RUNTIME_CLASS(CFolder),
                                         .nType = 360,
                                         .lFlags = default_flags::FOLDER_PROTOTYPE,
                                         .bReadOnly = true};
const DEFAULT_NODE LIMIT_LINE_PROTO = {.nName = 360,
                                       .pClass = RUNTIME_CLASS(CProtoNode),
                                       .nType = 360,
                                       .bReadOnly = true,
                                       .nIcon = 160,
                                       .pView = VIEW_CLASS(CLimitLineView),
                                       .pObjectClass = RUNTIME_CLASS(CLimitLine)};

// No flags are set, so the equipment folder keeps the flags its class's constructor gives it.
const DEFAULT_NODE EQUIPMENT = {
    .nName = 337, .pClass = RUNTIME_CLASS(CFolder), .nType = 337, .bReadOnly = true};

// A device folder of the library with its one prototype.
struct DEVICE_FOLDER_ROWS
{
    DEFAULT_NODE folder;
    DEFAULT_NODE prototype;
};

// Builds the rows of an ordinary device folder: a read-only CDeviceFolder with the device-folder
// flags, and a prototype that makes a CDevice shown in CDeviceView. The prototype sets no type.
// For example, deviceFolder(339, 351, 351, 204) gives folder name 339 and type 351, and a
// prototype named 351 with icon 204.
DEVICE_FOLDER_ROWS deviceFolder(unsigned int name, unsigned int type, unsigned int protoName,
                                unsigned int icon)
{
    return {{.nName = name,
             .pClass = RUNTIME_CLASS(CDeviceFolder),
             .nType = type,
             .lFlags = default_flags::DEVICE_FOLDER,
             .bReadOnly = true},
            {.nName = protoName,
             .pClass = RUNTIME_CLASS(CProtoNode),
             .bReadOnly = true,
             .nIcon = icon,
             .pView = VIEW_CLASS(CDeviceView),
             .pObjectClass = RUNTIME_CLASS(CDevice)}};
}

// The order here is the order of the folders under the equipment folder. The first entry is
// written out because it differs from the rest: an automatic folder with the replace flags and a
// name-collection view, whose prototype makes a CEMIReceiver.
const DEVICE_FOLDER_ROWS DEVICE_FOLDERS[] = {
    {{.nName = 338,
      .pClass = RUNTIME_CLASS(CAutoDeviceFolder),
      .nType = 350,
      .lFlags = default_flags::REPLACE_RENAME_DUPLICATE_DELETE,
      .bReadOnly = true,
      .pView = VIEW_CLASS(CNameCollectionView)},
     {.nName = 350,
      .pClass = RUNTIME_CLASS(CProtoNode),
      .bReadOnly = true,
      .nIcon = 155,
      .pView = VIEW_CLASS(CAutoDeviceView),
      .pObjectClass = RUNTIME_CLASS(CEMIReceiver)}},
    deviceFolder(339, 351, 351, 204), // PreAmps
    deviceFolder(378, 379, 379, 162), // Transducers
    deviceFolder(341, 353, 353, 163), // Cables
    deviceFolder(342, 354, 354, 202), // LISNs
    deviceFolder(346, 346, 358, 200), // Other Devices
};

// Unlike its siblings it sets no type and is not read-only; its prototype is the shared
// SIGNAL_PATH_PROTO.
const DEFAULT_NODE SIGNAL_PATHS = {
    .nName = 367, .pClass = RUNTIME_CLASS(CFolder), .lFlags = default_flags::NEW_RENAME_DELETE};

const DEFAULT_NODE AMBIENT_LISTS = {.nName = 347,
                                    .pClass = RUNTIME_CLASS(CFolder),
                                    .nType = 361,
                                    .lFlags = default_flags::NEW_RENAME_DUPLICATE_DELETE,
                                    .bReadOnly = true};
// New ambient lists are CSignalList objects edited in CAmbientListView.
const DEFAULT_NODE AMBIENT_LIST_PROTO = {.nName = 361,
                                         .pClass = RUNTIME_CLASS(CProtoNode),
                                         .nType = 361,
                                         .bReadOnly = true,
                                         .nIcon = 161,
                                         .pView = VIEW_CLASS(CAmbientListView),
                                         .pObjectClass = RUNTIME_CLASS(CSignalList)};

// The test's equipment: the same six folders as links to library devices,
// without prototypes.
const DEFAULT_NODE TEST_EQUIPMENT = {
    .nName = 337, .pClass = RUNTIME_CLASS(CTestResourceFolder), .nType = 337, .bReadOnly = true};
// Each pair repeats the name and type of the matching DEVICE_FOLDERS folder, in the same order, so
// a test gets the same six folders.
const unsigned int TEST_DEVICE_FOLDERS[][2] = {{338, 350}, {339, 351}, {378, 379},
                                               {341, 353}, {342, 354}, {346, 346}};
} // namespace

// Defined outside the unnamed namespace because DefaultNode.h declares it extern, and the default
// test hangs the same row on its own signal-path folder. Only the remove bit is set, and the
// read-only mark is left off.
const DEFAULT_NODE SIGNAL_PATH_PROTO = {.nName = 368,
                                        .pClass = RUNTIME_CLASS(CProtoNode),
                                        .nType = 368,
                                        .lFlags = default_flags::REMOVE,
                                        .nIcon = 167,
                                        .pView = VIEW_CLASS(CResourceSelectionView),
                                        .pObjectClass = RUNTIME_CLASS(CSignalPath)};

// Builds top down: each folder is added to its parent before its prototypes are added to it. The
// root stays in a unique_ptr until the whole tree is built, so a std::logic_error from a bad row
// frees the root instead of returning part of a tree.
CMeasurementResources* pCreateDefaultSystemResources()
{
    auto root = std::make_unique<CMeasurementResources>(false);
    root->SetName(LexLoadString(IDS_SYSTEM_RESOURCES));
    root->SetReadOnly(true);

    CTreeNode* limitLines = pAddDefaultSubNode(*root, LIMIT_LINES);
    // The folder prototype returned here is the parent of the limit-line prototype added next.
    CTreeNode* limitFolder = pAddDefaultProto(*limitLines, LIMIT_FOLDER_PROTO);
    pAddDefaultProto(*limitFolder, LIMIT_LINE_PROTO);

    CTreeNode* equipment = pAddDefaultSubNode(*root, EQUIPMENT);
    for (const DEVICE_FOLDER_ROWS& rows : DEVICE_FOLDERS)
        pAddDefaultProto(*pAddDefaultSubNode(*equipment, rows.folder), rows.prototype);

    pAddDefaultProto(*pAddDefaultSubNode(*root, SIGNAL_PATHS), SIGNAL_PATH_PROTO);
    pAddDefaultProto(*pAddDefaultSubNode(*root, AMBIENT_LISTS), AMBIENT_LIST_PROTO);
    // The caller takes ownership of the finished root.
    return root.release();
}

CTestResourceFolder* pCreateDefaultTestEquipment()
{
    // Built from TEST_EQUIPMENT, whose class is CTestResourceFolder, which is what makes the cast
    // on return hold. Its folders get no prototypes.
    std::unique_ptr<CTreeNode> equipment = pMakeDefaultNode(TEST_EQUIPMENT);
    // Each pair becomes a read-only CTestResourceFolder with the replace flags, named and typed as
    // in the library.
    for (const auto& [name, type] : TEST_DEVICE_FOLDERS)
        pAddDefaultSubNode(*equipment, {.nName = name,
                                        .pClass = RUNTIME_CLASS(CTestResourceFolder),
                                        .nType = type,
                                        .lFlags = default_flags::REPLACE_RENAME_DUPLICATE_DELETE,
                                        .bReadOnly = true});
    return static_cast<CTestResourceFolder*>(equipment.release());
}
