#pragma once
// The file system of a network or user-space mount whose rename takes no
// flags, for the tests in this program: while refused, a rename that asks
// not to replace (renameat2 with RENAME_NOREPLACE) fails with EINVAL, as it
// does there; every other rename goes to the kernel. Some of those file
// systems refuse hard links too (link fails with EPERM while links are
// refused), and a removal may fail (the next removal of a hidden name, as
// the program builds its new files under, fails with EBUSY once). A crash
// right before a rename is the process killed at its next plain rename
// (KillAtNextRename, in a child process); another program that removes a
// build right before it is renamed takes the hidden name from the next
// rename of one (RemoveAtNextRename), which then fails. The program's own
// rename, renameat2, link and unlink stand in for the C library's, which the
// libraries under test call.

namespace rename_flags
{
void Refuse(bool bRefuse);
void RefuseLinks(bool bRefuse);
void FailNextHiddenUnlink();
void KillAtNextRename();
void RemoveAtNextRename();
} // namespace rename_flags
