// ui-gallery's registry of pages.
#include <algorithm>
#include <map>

#include "gallery_page.h"

namespace gallery {

namespace {

// Filled by the registrars while the program starts, in the order the
// linker laid the pages' objects; built on first use, whichever registrar
// runs first.
std::vector<Page>& Registry()
{
    // A function-local static is built on the first call, so registrars in any object can push
    // pages before main without depending on static initialisation order; pointers into it stay
    // valid only while no page is added.
    static std::vector<Page> pages;
    return pages;
}

}  // namespace

PageRegistrar::PageRegistrar(Page page)
{
    Registry().push_back(std::move(page));
}

std::vector<const Page*> RegisteredPages()
{
    std::vector<const Page*> pages;
    for (const Page& page : Registry())
        pages.push_back(&page);
    // Stable sort keeps pages with equal names in registration order.
    std::stable_sort(pages.begin(), pages.end(), [](const Page* a, const Page* b) { return a->name < b->name; });
    return pages;
}

const Page* FindPage(const std::string& name)
{
    // Linear scan returns the first registered match, or null if none.
    for (const Page& page : Registry()) {
        if (page.name == name)
            return &page;
    }
    return nullptr;
}

std::string PageFaults()
{
    std::string faults;
    // A name's count reaches 2 only once, so three pages sharing a name add one message.
    std::map<std::string, int> named;
    int defaults = 0;
    for (const Page& page : Registry()) {
        if (page.name.empty())
            faults += "a page has no name\n";
        else if (++named[page.name] == 2)
            faults += "two pages are named " + page.name + "\n";
        // Negated pointers compare equal when both functions are set or both are missing; exactly
        // one is allowed.
        if (!page.draw == !page.run)
            faults += "page " + page.name + " needs either a draw or a run function\n";
        if (page.draw && (page.snapshot.cx <= 0 || page.snapshot.cy <= 0))
            faults += "draw page " + page.name + " has no snapshot size\n";
        if (page.run && page.takes)
            faults += "run page " + page.name + " checks its options itself, not with takes\n";
        // Summed across all pages, so two defaults are reported once below.
        defaults += page.byDefault;
    }
    if (defaults > 1)
        faults += "more than one page is the default\n";
    return faults;
}

}  // namespace gallery
