#pragma once
// The file system of a network or user-space mount whose rename takes no
// flags, for the tests in this program: while refused, a rename that asks
// not to replace (renameat2 with RENAME_NOREPLACE) fails with EINVAL, as it
// does there; every other rename goes to the kernel. The program's own
// renameat2 stands in for the C library's, which the libraries under test
// call.

namespace rename_flags
{
void Refuse(bool bRefuse);
}
