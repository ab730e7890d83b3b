#pragma once
// CReceiverSettingsValues: the values of the receiver-settings panel
// (CReceiverSettingsPanel) that the forms editing a sweep's receiver state
// keep as members: the sweep dialog's settings page and the sweep band view.
// The Auto flags (attenuation, RBW, reference level, segment size, sweep
// time, VBW, Auto All, trace points), use preamplifier, trace points
// adjustable (the receiver's capabilities), VBW, RBW and segment size (the
// form's bandwidth unit), attenuation (dB), reference level (the form's
// amplitude unit), sweep time (s), the number of trace points and the input.
// Flags are 0 or 1 as the check boxes exchange them.
//
// Plain values; the form that holds them is on the user-interface thread.

#include "platform/String.h"

struct CReceiverSettingsValues
{
    // The trace points shown while they are automatic.
    static constexpr unsigned int AUTO_TRACE_POINTS = 401;

    // Whether the six Auto flags of Auto All (trace points not among them)
    // are all set.
    bool bAllSixAuto() const
    {
        return m_bAutoAttenuation && m_bAutoRBW && m_bAutoRefLevel && m_bAutoSegmentSize &&
               m_bAutoSweepTime && m_bAutoVBW;
    }
    // The six Auto flags take on (0 or 1), and the trace points' flag with them
    // when asked.
    void SetSixAuto(int on, bool bTracePointsToo)
    {
        const int flag = on ? 1 : 0;
        m_bAutoAttenuation = m_bAutoRBW = m_bAutoRefLevel = m_bAutoSegmentSize = flag;
        m_bAutoSweepTime = m_bAutoVBW = flag;
        if (bTracePointsToo)
            m_bAutoTracePoints = flag;
    }

    int m_bAutoAttenuation = 0;
    int m_bAutoRBW = 0;
    int m_bAutoRefLevel = 0;
    int m_bAutoSegmentSize = 0;
    int m_bAutoSweepTime = 0;
    int m_bAutoVBW = 0;
    int m_bAutoAll = 0;
    int m_bAutoTracePoints = 1;
    int m_bUsePreamp = 0;
    int m_bTracePointsAdjustable = 0;
    double m_dVBW = 0.0;
    double m_dAttenuation = 10.0;
    double m_dRBW = 0.0;
    double m_dRefLevel = 0.0;
    double m_dSegmentSize = 0.0;
    double m_dSweepTime = 0.0;
    unsigned int m_nTracePoints = AUTO_TRACE_POINTS;
    CString m_strInput;
};
