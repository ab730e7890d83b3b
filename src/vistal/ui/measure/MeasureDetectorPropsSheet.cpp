/*
 * Builds a tab sheet with one detector page per receiver state and moves a band's states through
 * them. Display fills every page, bRead takes the controls of pages with a window, and Write
 * copies each page into its state, so bRead must precede Write for edits to reach the band.
 */
#include "vistal/ui/measure/MeasureDetectorPropsSheet.h"

#include "lexicon/Lexicon.h"
#include "ordovan/Band.h"
#include "support/ReceiverState.h"
#include "vistal/ui/measure/MeasureDetectorPropsPage.h"
#include "widgery/ui/QtText.h"

namespace
{
// The tab titles: "Peak", "Quasi-peak", "Average".
constexpr unsigned int TAB_TEXTS[CMeasureDetectorPropsSheet::PAGE_COUNT] = {838, 839, 840};
} // namespace

CMeasureDetectorPropsSheet::CMeasureDetectorPropsSheet(QWidget* pParent) : QTabWidget(pParent)
{
    setObjectName(QStringLiteral("MeasureDetectorPropsSheet"));
    for (int n = 0; n < PAGE_COUNT; ++n)
    {
        // Made without a parent; addTab makes the sheet their parent.
        m_pages[static_cast<size_t>(n)] = new CMeasureDetectorPropsPage;
        addTab(m_pages[static_cast<size_t>(n)], ToQString(LexLoadString(TAB_TEXTS[n])));
    }
    m_pages[0]->Create();
    connect(this, &QTabWidget::currentChanged, this,
            [this](int page)
            {
                // currentChanged reports -1 when no tab is current, hence the range check.
                if (page >= 0 && page < PAGE_COUNT)
                    m_pages[static_cast<size_t>(page)]->Create();
            });
}

CMeasureDetectorPropsSheet::~CMeasureDetectorPropsSheet() = default;

void CMeasureDetectorPropsSheet::Display(CBand& band)
{
    for (int n = 0; n < PAGE_COUNT; ++n)
        GetPage(n).Display(band.GetReceiverState(static_cast<unsigned int>(n)));
}

bool CMeasureDetectorPropsSheet::bRead()
{
    int refused = -1;
    // Walking backwards without stopping lets every windowed page report its refusal and leaves
    // refused at the lowest refusing index.
    for (int n = PAGE_COUNT - 1; n >= 0; --n)
    {
        CMeasureDetectorPropsPage& page = GetPage(n);
        if (page.bHasWindow() && !page.UpdateData(true))
            refused = n;
    }
    if (refused >= 0)
        setCurrentIndex(refused);
    return refused < 0;
}

void CMeasureDetectorPropsSheet::Write(CBand& band)
{
    for (int n = 0; n < PAGE_COUNT; ++n)
    {
        CMeasureDetectorPropsPage& page = GetPage(n);
        const auto index = static_cast<unsigned int>(n);
        // Each state is copied, changed and stored back, so fields the page does not write keep
        // the band's values.
        CReceiverState state(band.GetReceiverState(index));
        page.Write(state);
        band.SetReceiverState(index, state);
    }
}
