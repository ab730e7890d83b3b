#pragma once
// CCommandProcess: the step of a test sequence that sends one command string
// to an instrument on a bus through the bus library (CVisaLibrary), without an
// instrument driver. A run opens a resource manager and the instrument
// session, writes the command with its terminator, waits the delay and closes
// everything again; a failure is shown to the user and the sequence goes on
// with its next step.
//
// Stored columns after those of CProcess, in this order: "Bus Type" (the
// display text of the bus: "ZRIB", "GPIB" or "Serial" in the program's
// language), "Bus ID" (the interface number), "Bus Address" (int, 18 after
// construction), "Command", "Terminator" (the display text "CR", "LF" or
// "CRLF"; anything else means none), "Delay Time" (long, seconds). Not
// stored, the run state: whether this process loaded the shared library, the
// library's name, the instrument and resource manager sessions (0 when
// closed) and the last status of a bus call.
//
// Threads: the settings are edited on the user-interface thread while no run
// is going; Start and what it calls run on the sequence worker, which shows
// its messages through the user-message interface. A stop request is honoured
// during the delay; the sessions are closed on every path out of Start.

#include "ordovan/GatedSetting.h"
#include "ordovan/Process.h"
#include "visa/Visa.h"

class CCommandProcess : public CProcess
{
    DECLARE_DYNCREATE(CCommandProcess)

public:
    static constexpr WORD CLASS_ID = 18;
    // The delay is slept in slices of this length, checking for a stop
    // between them.
    static constexpr long DELAY_SLICE_MS = 100;

    // Empty settings, bus address 18, no delay; unless basePart the stored
    // members are registered.
    explicit CCommandProcess(bool basePart = false);
    // The six settings; the run state starts closed.
    CCommandProcess(const CCommandProcess& other, bool basePart = false);
    // The process base and the six settings; the run state stays.
    CCommandProcess& operator=(const CCommandProcess& other);
    // Closes first.
    ~CCommandProcess() override;

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }
    CTreeNode* pClone() const override;

    // Store through the change gate and mark the step dirty when they change
    // a value.
    void SetCmd(const CString& command) { bGatedStore(*this, m_strCommand, command); }
    CString sGetCmd() const { return m_strCommand; }
    void SetBusId(const CString& busId) { bGatedStore(*this, m_strBusId, busId); }
    CString sGetBusId() const { return m_strBusId; }
    void SetBusType(const CString& busType) { bGatedStore(*this, m_strBusType, busType); }
    CString sGetBusType() const { return m_strBusType; }
    void SetBusAddress(int address) { bGatedStore(*this, m_nBusAddress, address); }
    int nGetBusAddress() const { return m_nBusAddress; }
    void SetDelayTime(long seconds) { bGatedStore(*this, m_lDelayTime, seconds); }
    long lGetDelayTime() const { return m_lDelayTime; }
    void SetTerminator(const CString& terminator)
    {
        bGatedStore(*this, m_strTerminator, terminator);
    }
    CString sGetTerminator() const { return m_strTerminator; }

    // Open; unless that failed, WriteCommand; Close on every path (a stop
    // during the delay passes through as CProcess::STATUS_EXCEPTION).
    void Start() override;
    // 0 when the instrument session is open; -1 (after telling the user)
    // otherwise. The argument is not used.
    int Open(unsigned long timeout);
    // Writes the command and its terminator, then waits Delay Time seconds
    // (none when negative or after a failed write).
    void WriteCommand();
    // Closes the sessions, and unloads the library when this process loaded it.
    void Close();
    // Appends "<Bus ID>::<Bus Address>::INSTR" to resource.
    void PutBusIDAddress(CString& resource) const;
    // Shows the text of the last status with its message number.
    void DisplayVIErrorMessage();
    // The text number of a status: 4843 for success, 100 to 150 for the
    // error codes known, 151 for any other status.
    static unsigned int nVISAResult(VisaStatus status);
    VisaStatus lGetLastStatus() const { return m_lLastStatus; }

    void Stop() override {}
    void Pause() override {}
    void CheckResources() override {}
    long lGetExecutionTime() override { return 0; }
    bool bReportable() const override { return true; }
    // Six lines, one a setting, as rich text indented by indent / 2 inches.
    CString sGetReport(int indent) const override;

protected:
    void CreateProps(bool force) override;

private:
    void CopySettings(const CCommandProcess& other);
    // The library and resource name for the bus type.
    void ChooseBus(CString& library, CString& resource) const;
    // The delay after a successful write, in slices that check for a stop.
    void Delay();

    CString m_strBusType;
    CString m_strBusId;
    int m_nBusAddress = 18;
    CString m_strCommand;
    CString m_strTerminator;
    long m_lDelayTime = 0;

    bool m_bLoadedLibrary = false;
    CString m_strLibrary;
    VisaSession m_session = 0;
    VisaSession m_resourceManager = 0;
    VisaStatus m_lLastStatus = VISA_SUCCESS;
};
