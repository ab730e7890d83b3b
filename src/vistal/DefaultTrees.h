#pragma once
// The trees the system starts with when nothing has been stored yet: the
// resource library that fills a newly created resource database, the default
// test made at start-up, and the empty equipment folder every new test gets.
// They fix the folders and their order, the prototypes from which the user
// makes new nodes, each node's property view and the capability bits that
// decide which tree commands a folder offers (support/TreeNode.h).
//
// Names are the texts of their string ids in the language selected when the
// tree is built, stored as plain text; types are string ids and do not
// change with the language. Every node is a new persistent object without a
// database: nothing here reads or writes a file. The caller owns the result
// and stores it (the application saves the library root into the new
// resource database as its root object). Any thread may build a tree; the
// result belongs to that thread until handed over.

class CMeasurementResources;
class CSession;
class CTestResourceFolder;

// The library root "System Resources" (read-only) with its "Test Setups"
// folder and, in this order, "Limit Lines", "Equipment" (with "Receivers",
// "PreAmps", "Transducers", "Cables", "LISNs", "Other Devices"), "Signal
// Paths" and "Ambient Lists", each with its default prototypes.
CMeasurementResources* pCreateDefaultSystemResources();

// The default test "Untitled Test": its limit-line, equipment, signal-path
// and ambient-list folders, the test sequence with the prototypes of its
// steps, and the six interactive processes (none for trace math).
CSession* pCreateDefaultTestSetup();

// A test's equipment folder (read-only) with its six empty, read-only device
// folders.
CTestResourceFolder* pCreateDefaultTestEquipment();
