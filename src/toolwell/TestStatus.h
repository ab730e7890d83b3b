#pragma once
// CTestStatus: the record in which a running test reports its progress to the
// user interface. The record owns neither its text nor its node.

#include "platform/String.h"

class CTreeNode;

class CTestStatus
{
public:
    enum RUN_STATE
    {
        FINISHED = 0, // the run has ended
        RUNNING = 1,
        PAUSED = 2,
        PROGRESS = 3, // a message or progress within a step; the run state is unchanged
        ERROR = 4     // the run failed; a FINISHED record follows
    };

    CTestStatus(CString* pText = nullptr, double dValue = -1, RUN_STATE eState = PROGRESS,
                CTreeNode* pNode = nullptr)
        : m_pText(pText), m_dValue(dValue), m_eState(eState), m_pNode(pNode)
    {
    }
    CTestStatus(const CTestStatus&) = default;
    CTestStatus& operator=(const CTestStatus&) = default;
    virtual ~CTestStatus();

    CString* m_pText; // status text, null for none
    double m_dValue;  // progress of the current step in percent; not above 0: none
    RUN_STATE m_eState;
    CTreeNode* m_pNode; // the node concerned, or null
};
