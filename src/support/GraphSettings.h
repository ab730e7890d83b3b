#pragma once
// CGraphSettings: the stored state of a graph view: the frequency span and
// the zoomed span, the amplitude axis, units and scale, the notes, the
// composite traces and limit lines shown (by name), the margin drawn for each
// limit line, the font size and the colours. The members are public data,
// read and written directly by the views and processes.
//
// Stored columns, in this order: "StartFreq", "StopFreq", "ZoomInStartFreq",
// "ZoomInStopFreq", "Ref Level" (double), "dBPerDiv" (unsigned int), "Freq
// Unit", "Amp Unit" (int), "Amp Divs" (unsigned short), "Freq Scale" (int),
// "Notes" (string), "Composite Traces", "Limit Lines" (vectors of names),
// "Limit Lines Margin" (set of CLimitMargin by name), "Font Size" (int),
// "Grid Color", "Text Color", "Background Color" (COLORREF as unsigned
// long), "Zoomed In State" (bool).
//
// Start and stop are in the settings' frequency unit and the reference level
// in its amplitude unit; the zoomed span is in hertz. Colours are COLORREF
// values (0x00BBGGRR).
//
// GraphSettingsSynUnits brings a record into the units that the application
// currently displays.

#include "persist/Persists.h"
#include "platform/String.h"
#include "support/LimitMargin.h"
#include "support/PersistsObjSet.h"
#include "support/PersistsObjVector.h"

#include <vector>

class CGraphSettings : public CPersists
{
    DECLARE_DYNCREATE(CGraphSettings)

public:
    static constexpr WORD CLASS_ID = 28;

    // The defaults: 30 to 1000 MHz, reference level 80 dBuV, 10 dB per
    // division, 10 divisions, linear frequency axis, grey grid, black text on
    // white, font size 1, not zoomed. A new record is dirty.
    explicit CGraphSettings(bool basePart = false);
    // A new record holding the other's values (see operator=).
    CGraphSettings(const CGraphSettings& other);
    ~CGraphSettings() override;

    // Copies every member, the unstored ones included; the name vectors and
    // the margin set become copies of the other's. Marks the record dirty.
    CGraphSettings& operator=(const CGraphSettings& other);

    WORD wGetClassID() const override { return CLASS_ID; }
    WORD wGetClassVer() const override { return 1; }

    // Whether the other record stores the same values: every stored member
    // equal, the margin entries with their used flags; the unstored members
    // are not compared.
    bool bStoresSameAs(const CGraphSettings& other) const;

    // Records the margin of a limit line: a name new to the set enters with
    // its used flag false; an entry present keeps its used flag, and is left
    // as it is when it holds that margin already.
    void SetMargin(const CString& limitName, int margin);
    // The same as SetMargin.
    void UpdateMargin(const CString& limitName, int margin);
    void RemoveMargin(const CString& limitName);
    void RemoveAllMargins();
    // The margin recorded under exactly that name; 0 when there is none.
    int nGetMargin(const CString& limitName) const;
    // Replaces the set by the given entries (of equal names the first stays).
    void SetLimitMargin(const std::vector<CLimitMargin>& margins);
    // Appends a copy of each entry, in name order.
    void GetLimitMargin(std::vector<CLimitMargin>& margins);

    double m_dStartFreq = 30.0;
    double m_dStopFreq = 1000.0;
    // The zoomed span, in hertz; meaningful while m_bZoomedIn is set. A new
    // record holds the unzoomed span of its defaults.
    double m_dZoomInStartFreq = 30.0e6;
    double m_dZoomInStopFreq = 1000.0e6;
    double m_dRefLevel = 80.0;
    unsigned int m_nDBPerDiv = 10;
    int m_nFreqUnit; // FREQUNITS
    int m_nAmpUnit;  // AMPUNITS
    unsigned short m_nAmpDivs = 10;
    int m_nFreqScale; // INTERPOLATION
    CString m_strNotes;
    CPersistsObjVector<CString, 41> m_CompositeTraces;
    CPersistsObjVector<CString, 41> m_LimitLines;
    CPersistsObjSet<CLimitMargin, 70> m_LimitLinesMargin;
    int m_nFontSize = 1;
    unsigned long m_crGridColor = 0xC0C0C0;
    unsigned long m_crTextColor = 0x000000;
    unsigned long m_crBackgroundColor = 0xFFFFFF;
    bool m_bZoomedIn = false;

    // Not stored; copied by assignment: the colour given to a trace and to a
    // limit line when the settings are applied, and their colour names.
    CString m_strTraceColorName;
    CString m_strLimitColorName;
    unsigned long m_crLimitColor = 0;
    unsigned long m_crTraceColor = 0;

protected:
    void CreateProps(bool force) override;

private:
    void Init(bool basePart);
};

// Converts the record's start and stop frequency and its reference level from
// the record's units into the application's display units, and stores those
// units in the record. The zoomed span is left as it is; the reference level
// is converted as GraphSettingsRefLevelIn converts it. Returns settings.
CGraphSettings* GraphSettingsSynUnits(CGraphSettings* settings);

// A reference level in amplitude unit fromUnit given in unit toUnit. In its
// own unit it stays the number it is, so that a level read and written back
// keeps its stored bytes (a float would round it, and make an infinite level
// of one an older build kept); converted, a level no float holds in the new
// unit becomes the nearest finite one.
double GraphSettingsRefLevelIn(double level, int fromUnit, int toUnit);
