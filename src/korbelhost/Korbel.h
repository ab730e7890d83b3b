#pragma once
// IKorbel: the interface every instrument driver object implements. The asset
// server tells a new driver its asset (SystemControl), pings the instrument
// and reads its serial number; a device initialises it, and tells it its
// asset before every command.
//
// Operations in interface order. A cookie is the advise cookie of the
// caller's event sink (0 from the asset server, which advises none).
// Initialize is asynchronous: it returns at once and its completion,
// ASSET_CB_INITIALIZE, arrives later through IKorbelEvent. Every operation
// returns ASSET_S_OK (or RCV_S_OK) on success.
//
// An IKorbel pointer is valid as long as its driver object (IKorbelObject)
// lives; it may be called from any thread.

#include "korbelhost/KorbelStatus.h"
#include "platform/String.h"

#include <cstdint>
#include <string_view>

class IKorbel
{
public:
    static constexpr std::string_view IID = "IKorbel";

    virtual ~IKorbel() = default;

    virtual KSTATUS GetProperty1(std::int16_t& value) = 0; // not used by the system
    virtual KSTATUS GetProperty2(std::int16_t& value) = 0; // not used by the system
    // Tells the driver the name of its asset.
    virtual KSTATUS SystemControl(const CString& assetName) = 0;
    virtual KSTATUS SetProperty1(long value) = 0; // not used by the system
    virtual KSTATUS Initialize(long cookie) = 0;
    virtual KSTATUS Cleanup(long cookie) = 0;
    // ASSET_S_OK when the instrument answers.
    virtual KSTATUS Ping(long cookie) = 0;
    virtual KSTATUS GetString1(CString& value) = 0; // not used by the system
    virtual KSTATUS GetString2(CString& value) = 0; // not used by the system
    // The instrument's serial number.
    virtual KSTATUS GetSerialNumber(CString& serialNumber) = 0;
    // Ends what the instrument is doing; an asynchronous call in progress then
    // does not complete.
    virtual KSTATUS Abort() = 0;
};
