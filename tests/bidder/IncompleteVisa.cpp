// A bus library that exports every function the command process resolves
// except the last one, "viUninstallHandler". None is ever called: the
// library must be refused before anything is.

#define INCOMPLETE_VISA_STUB(name)                                                                 \
    extern "C" int name()                                                                          \
    {                                                                                              \
        return -1;                                                                                 \
    }

INCOMPLETE_VISA_STUB(viOpenDefaultRM)
INCOMPLETE_VISA_STUB(viOpen)
INCOMPLETE_VISA_STUB(viClose)
INCOMPLETE_VISA_STUB(viMapAddress)
INCOMPLETE_VISA_STUB(viUnmapAddress)
INCOMPLETE_VISA_STUB(viGetAttribute)
INCOMPLETE_VISA_STUB(viSetAttribute)
INCOMPLETE_VISA_STUB(viRead)
INCOMPLETE_VISA_STUB(viWrite)
INCOMPLETE_VISA_STUB(viLock)
INCOMPLETE_VISA_STUB(viUnlock)
INCOMPLETE_VISA_STUB(viEnableEvent)
INCOMPLETE_VISA_STUB(viDisableEvent)
INCOMPLETE_VISA_STUB(viWaitOnEvent)
INCOMPLETE_VISA_STUB(viReadSTB)
INCOMPLETE_VISA_STUB(viClear)
INCOMPLETE_VISA_STUB(viInstallHandler)
