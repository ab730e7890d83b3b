#pragma once
// CDriverPool: the asset server's live driver objects, one per instrument,
// each with the uses handed out under each asset name. An instrument is its
// driver (the class id) and its resource as the bus library reads it
// (CVisaResourceName): a whole resource typed into the address field is taken
// apart (the bus interface is then not asked); otherwise the bus interface
// with the address, a primary address of decimal digits as its number, is
// read as a GPIB resource, the board 0 when left out. So "GPIB" and "GPIB0",
// "018" and "18", and "GPIB0::18::INSTR" in the address field are one
// instrument. A bus interface and an address that are no resource together
// (a serial port, say) are compared as texts, without regard to case or
// surrounding blanks. Two asset names that list one instrument share its
// object, so that everything kept with the object (the programs' control of
// it, its count of changed settings) belongs to the instrument, whatever
// name it is reached by. The pool holds one reference to each object; every
// client that got it holds its own.
//
// Data: entries (instrument, object, uses by name) in a vector, in order of
// making; names compare exactly. A name that has uses keeps its entry, even
// when its asset record names another instrument meanwhile. Not locked: the
// asset server guards it with its lock.

#include "korbelhost/AssetRecords.h"
#include "korbelhost/KorbelObject.h"
#include "platform/String.h"

#include <map>
#include <memory>
#include <vector>

class CDriverPool
{
public:
    // The object that has uses under the name, with one use more; null when
    // the name has none.
    std::shared_ptr<IKorbelObject> UseByName(const CString& name);
    // The object of the asset's instrument with one use more under the
    // asset's name; null when the instrument is not pooled.
    std::shared_ptr<IKorbelObject> Use(const Asset& asset);
    // The object of the asset's instrument, no use added; null when it is
    // not pooled.
    std::shared_ptr<IKorbelObject> Find(const Asset& asset) const;
    // Pools a new object for the asset's instrument with one use under the
    // asset's name.
    void Add(const Asset& asset, std::shared_ptr<IKorbelObject> object);
    // Gives back one use of the name; the entry leaves the pool when it has
    // none left under any name, and its object is handed to released so that
    // the caller lets it go outside its lock. False when no entry has a use
    // under the name.
    bool Release(const CString& name, std::shared_ptr<IKorbelObject>& released);
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    // A resource the bus library reads has its key as the address and an
    // empty bus; any other the texts of both.
    struct Instrument
    {
        GUID driver;
        CString bus;
        CString address;
        friend bool operator==(const Instrument&, const Instrument&) = default;
    };
    struct Entry
    {
        Instrument instrument;
        std::shared_ptr<IKorbelObject> object;
        std::map<CString, int> uses;
    };

    static Instrument InstrumentOf(const Asset& asset);
    std::vector<Entry>::iterator FindName(const CString& name);
    std::vector<Entry>::const_iterator FindInstrument(const Instrument& instrument) const;

    std::vector<Entry> m_entries;
};
