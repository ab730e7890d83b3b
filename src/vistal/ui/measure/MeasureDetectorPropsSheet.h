#pragma once
// CMeasureDetectorPropsSheet: the small tabbed sheet embedded in the measure
// band view, with one CMeasureDetectorPropsPage for each detector of the
// band: peak, quasi-peak and average (receiver states 0, 1 and 2), titled
// "Peak", "Quasi-peak" and "Average". It has no buttons. A page gets its
// window when the sheet first shows it (the first page when the sheet is
// made). Display and Write move the band's three receiver states to and
// from the pages; bRead takes the controls before a Write.
//
// Data: the three pages (Qt children, in state order). User-interface
// thread only; a child of its view.

#include <QTabWidget>

#include <array>

class CBand;
class CMeasureDetectorPropsPage;

class CMeasureDetectorPropsSheet : public QTabWidget
{
public:
    explicit CMeasureDetectorPropsSheet(QWidget* pParent = nullptr);
    ~CMeasureDetectorPropsSheet() override;

    static constexpr int PAGE_COUNT = 3;
    CMeasureDetectorPropsPage& GetPage(int nPage) { return *m_pages[static_cast<size_t>(nPage)]; }

    // Receiver states 0, 1 and 2 of the band shown on pages 0, 1 and 2.
    void Display(CBand& band);
    // The pages with a window take their controls; false when one refuses a
    // value (reported there; the first such page is shown).
    bool bRead();
    // Pages 0, 1 and 2 written into receiver states 0, 1 and 2, as last
    // read.
    void Write(CBand& band);

private:
    std::array<CMeasureDetectorPropsPage*, PAGE_COUNT> m_pages{};
};
