// Framework: the boxes kept for the end of the run, every module's in one list.

#include "base/kov/kovmsw.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace {

struct KeptBox {
    const void* owner;
    std::function<void()> show;
};

struct KeptBoxes {
    std::mutex lock;
    std::deque<KeptBox> boxes;
};

// Made on first use and never destroyed: the exit handlers show what is
// left, and a report from a destructor at exit may still keep a box.
KeptBoxes& kept()
{
    static KeptBoxes* const list = new KeptBoxes;
    return *list;
}

std::atomic<bool> keepErrorBoxes{false};

} // namespace

void kovMswSetKeepingErrorBoxes(bool keep)
{
    keepErrorBoxes = keep;
}

bool kovMswIsKeepingErrorBoxes()
{
    return keepErrorBoxes.load();
}

void kovMswKeepBox(const void* owner, std::function<void()> show)
{
    KeptBoxes& list = kept();
    std::lock_guard hold(list.lock);
    list.boxes.push_back({owner, std::move(show)});
}

void kovMswShowKeptBoxes()
{
    KeptBoxes& list = kept();
    for (;;) {
        std::function<void()> show;
        {
            std::lock_guard hold(list.lock);
            if (list.boxes.empty())
                return;
            show = std::move(list.boxes.front().show);
            list.boxes.pop_front();
        }
        show();
    }
}

void kovMswForgetKeptBoxes(const void* owner)
{
    if (!owner)
        return;
    KeptBoxes& list = kept();
    std::lock_guard hold(list.lock);
    std::erase_if(list.boxes, [owner](const KeptBox& box) { return box.owner == owner; });
}
