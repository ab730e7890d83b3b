#pragma once
// The records of the asset server: an asset (an instrument known by name,
// with its driver and bus settings) and an installed asset (a driver
// installed on the machine, with its role), and the role flags by which both
// are selected. Plain values: the server hands out and takes in copies.
//
// Asset fields, in record order: Name, role, Interface (the bus interface,
// such as "GPIB0"), Address, ModelNumber, SerialNumber, Comment, DriverID
// (the class id of the driver component), DriverFileName, Library (the VISA
// library), Option. InstalledAsset fields: Name, DriverID, DriverFileName,
// Library, SubSystem, role, and three baseband-source counts that the server
// never fills. An empty string stands for a null one.

#include "korbelhost/Guid.h"
#include "platform/String.h"

#include <cstdint>

// Role flags; an asset's role and the role mask of a query.
enum ZELMAAssetRole : std::int32_t
{
    ZELMA_AR_NONE = 0,
    ZELMA_AR_CALIBRATIONSOURCE = 1,
    ZELMA_AR_CARRIERSOURCE = 2,
    ZELMA_AR_REFERENCESOURCE = 4,
    ZELMA_AR_RESIDUALSOURCE = 8,
    ZELMA_AR_SLAVESOURCE = 16,
    ZELMA_AR_ALLSOURCES = 31, // the five source roles
    ZELMA_AR_COUNTER = 32,
    ZELMA_AR_DCONVERTER = 64,
    ZELMA_AR_FFT = 128,
    ZELMA_AR_PSHIFTER = 256,
    ZELMA_AR_SWANALYZER = 512, // the EMI receiver
    ZELMA_AR_TBASE = 1024,
    ZELMA_AR_TSET = 2048,
    ZELMA_AR_BASEBANDSOURCE = 4096,
    ZELMA_AR_ALL = 8191 // all thirteen bits
};

enum ZELMASubSystem : std::int32_t
{
    ZELMA_MS_PHASENOISE = 0
};

struct Asset
{
    CString Name;
    ZELMAAssetRole role = ZELMA_AR_NONE;
    CString Interface;
    CString Address;
    CString ModelNumber;
    CString SerialNumber;
    CString Comment;
    GUID DriverID;
    CString DriverFileName;
    CString Library;
    CString Option;

    friend bool operator==(const Asset&, const Asset&) = default;
};

struct InstalledAsset
{
    CString Name;
    GUID DriverID;
    CString DriverFileName;
    CString Library;
    ZELMASubSystem SubSystem = ZELMA_MS_PHASENOISE;
    ZELMAAssetRole role = ZELMA_AR_NONE;
    std::uint32_t NoBasebandSource = 0;
    std::uint32_t InternalBasebandSource = 0;
    std::uint32_t ExternalBasebandSource = 0;

    friend bool operator==(const InstalledAsset&, const InstalledAsset&) = default;
};

// True when the role shares a bit with the mask.
inline bool bRoleMatches(ZELMAAssetRole role, ZELMAAssetRole mask)
{
    return (static_cast<std::int32_t>(role) & static_cast<std::int32_t>(mask)) != 0;
}
