/*
 * Implements the device node: its constructors, copying, comparison, property registration and
 * setters. Every setter goes through SetValue, so unchanged values leave the device clean and the
 * change gate can refuse them. Correction queries are passed straight to the embedded table.
 */
#include "devices/Device.h"

#include "support/Trace.h"

IMPLEMENT_DYNCREATE(CDevice, CTreeNode)

CDevice::CDevice(bool basePart)
    : CTreeNode(true), m_calDateTime(COleDateTime::GetCurrentTime()),
      m_calDueDateTime(m_calDateTime)
{
    // Sets the table's holder to this device on every construction; the copy does it too, so the
    // table refers to the new object.
    m_ampCorrection.SetHolder(this);
    // A derived class's constructor registers the stored members itself, so a base part skips
    // this.
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CDevice::CDevice(const CDevice& other, bool basePart)
    : CTreeNode(other, true), m_nNumber(other.m_nNumber), m_sMake(other.m_sMake),
      m_sModel(other.m_sModel), m_sSerialNumber(other.m_sSerialNumber), m_sNotes(other.m_sNotes),
      m_calDateTime(other.m_calDateTime), m_calDueDateTime(other.m_calDueDateTime),
      m_ampCorrection(other.m_ampCorrection, false)
{
    m_ampCorrection.SetHolder(this);
    if (!basePart)
    {
        InitPersistence();
        CreateProps(false);
    }
}

CDevice& CDevice::operator=(const CDevice& other)
{
    // Self-assignment or a refused change returns without touching any member.
    if (this == &other || bChangeRefused())
        return *this;
    CTreeNode::operator=(other);
    m_nNumber = other.m_nNumber;
    m_sMake = other.m_sMake;
    m_sModel = other.m_sModel;
    m_sSerialNumber = other.m_sSerialNumber;
    m_sNotes = other.m_sNotes;
    m_calDateTime = other.m_calDateTime;
    m_calDueDateTime = other.m_calDueDateTime;
    m_ampCorrection = other.m_ampCorrection;
    return *this;
}

CDevice::~CDevice() = default;

void CDevice::CreateProps(bool force)
{
    // Registration runs once unless forced; the forced base call puts CTreeNode's properties
    // first, and the order below is the stored order.
    if (!force && iGetNumProps() != 0)
        return;
    CTreeNode::CreateProps(true);
    AddProp("Number", &m_nNumber);
    AddProp("Make", &m_sMake);
    AddProp("Model", &m_sModel);
    AddProp("Serial Number", &m_sSerialNumber);
    AddProp("Notes", &m_sNotes);
    AddProp("Last Cal Date/Time", &m_calDateTime);
    AddProp("Cal Due Date/Time", &m_calDueDateTime);
    // The cast picks the overload that stores the table as an owned object.
    AddProp("Amplitude Correction", static_cast<CPersists*>(&m_ampCorrection));
}

CTreeNode* CDevice::pClone() const
{
    return new CDevice(*this, false);
}

bool CDevice::operator==(const CDevice& other) const
{
    return CTreeNode::operator==(other) && m_nNumber == other.m_nNumber &&
           m_sMake == other.m_sMake && m_sModel == other.m_sModel &&
           m_sSerialNumber == other.m_sSerialNumber && m_sNotes == other.m_sNotes &&
           m_calDateTime == other.m_calDateTime && m_calDueDateTime == other.m_calDueDateTime &&
           m_ampCorrection == other.m_ampCorrection;
}

bool CDevice::bIsEqual(const CPersists& other) const
{
    const auto* device = dynamic_cast<const CDevice*>(&other);
    // A non-device compares unequal instead of failing.
    return device && *this == *device;
}

void CDevice::SetNumber(int number)
{
    SetValue(m_nNumber, number);
}

void CDevice::GetCorrectionTrace(CTrace& trace) const
{
    m_ampCorrection.GetCorrectionTrace(trace);
}

float CDevice::fGetCorrectionAtFreq(double freq, AMPUNITS units) const
{
    return m_ampCorrection.fGetCorrectionAtFreq(freq, units);
}

void CDevice::SetMake(const CString& make)
{
    SetValue(m_sMake, make);
}

void CDevice::SetModel(const CString& model)
{
    SetValue(m_sModel, model);
}

void CDevice::SetSerialNumber(const CString& serialNumber)
{
    SetValue(m_sSerialNumber, serialNumber);
}

void CDevice::SetNotes(const CString& notes)
{
    SetValue(m_sNotes, notes);
}

void CDevice::SetCalDateTime(const COleDateTime& when)
{
    SetValue(m_calDateTime, when);
}

void CDevice::SetCalDueDateTime(const COleDateTime& when)
{
    SetValue(m_calDueDateTime, when);
}

void CDevice::GetCoveredFreqRange(double& low, double& high)
{
    m_ampCorrection.GetCoveredFreqRange(low, high);
}

CString CDevice::sGetReport(int) const
{
    // Devices are not reportable, so the report is always empty.
    return CString();
}
