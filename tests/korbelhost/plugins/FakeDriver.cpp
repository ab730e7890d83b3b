// The fake driver plug-ins of FakeDrivers.h; FAKE_TRAP, FAKE_MUTE or
// FAKE_DEAF chooses which.

#include "FakeDrivers.h"

#include "korbelhost/DriverPlugin.h"
#include "korbelhost/Korbel.h"
#include "korbelhost/KorbelObject.h"

#include <cstdlib>

namespace
{
#ifdef FAKE_TRAP
// Runs when the library is loaded.
[[maybe_unused]] const int TRAP_SPRUNG = (std::abort(), 0);
constexpr GUID CLSID = fake_drivers::TRAP;
#elif defined(FAKE_MUTE)
constexpr GUID CLSID = fake_drivers::MUTE;
#else
constexpr GUID CLSID = fake_drivers::DEAF;
#endif

// One class serves all three builds. Only QueryInterface and the class id differ between them.
// Every call answers ASSET_S_OK except Ping and GetSerialNumber, which fail.
class CFakeDriver final : public IKorbelObject, public IKorbel
{
public:
    void* QueryInterface(std::string_view iid) override
    {
#ifdef FAKE_MUTE
        (void)iid;
        // Every interface id is refused, so the host finds no IKorbel on these objects.
        return nullptr;
#else
        // Only IKorbel::IID is answered; any other id gets null.
        return iid == IKorbel::IID ? static_cast<IKorbel*>(this) : nullptr;
#endif
    }
    KSTATUS Advise(std::shared_ptr<IKorbelEvent>, long& cookie) override
    {
        // The sink is ignored and every Advise hands out cookie 1, which Unadvise accepts without
        // checking.
        cookie = 1;
        return ASSET_S_OK;
    }
    KSTATUS Unadvise(long) override
    {
        return ASSET_S_OK;
    }

    KSTATUS GetProperty1(std::int16_t&) override
    {
        return ASSET_S_OK;
    }
    KSTATUS GetProperty2(std::int16_t&) override
    {
        return ASSET_S_OK;
    }
    KSTATUS SystemControl(const CString&) override
    {
        return ASSET_S_OK;
    }
    KSTATUS SetProperty1(long) override
    {
        return ASSET_S_OK;
    }
    KSTATUS Initialize(long) override
    {
        return ASSET_S_OK;
    }
    KSTATUS Cleanup(long) override
    {
        return ASSET_S_OK;
    }
    KSTATUS Ping(long) override
    {
        return ASSET_E_FAIL;
    }
    KSTATUS GetString1(CString&) override
    {
        return ASSET_S_OK;
    }
    KSTATUS GetString2(CString&) override
    {
        return ASSET_S_OK;
    }
    KSTATUS GetSerialNumber(CString& serial) override
    {
        // A value is written even though the call fails, so a caller must go by the status, not by
        // the string.
        serial = "garbled";
        return ASSET_E_FAIL;
    }
    KSTATUS Abort() override
    {
        return ASSET_S_OK;
    }
};

IKorbelObject* Create()
{
    return new CFakeDriver;
}

// The entry holds the interface version, this build's class id and the factory. It has static
// storage, so the pointer returned below stays valid while the library is loaded.
const KORBEL_DRIVER_ENTRY ENTRY = {KORBEL_DRIVER_INTERFACE_VERSION, CLSID, &Create};
} // namespace

// Unmangled and exported, so the host can find the entry point by this exact name in the shared
// library.
extern "C" __attribute__((visibility("default"))) const KORBEL_DRIVER_ENTRY* KorbelDriverEntry()
{
    return &ENTRY;
}
