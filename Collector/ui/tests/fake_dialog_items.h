// The controls of one page as plain values, for the pages' logic without windows. A control
// exists once the page (or the test) touches it; the template's initial states are given
// with Declare.
#pragma once

#include "dialog_items.h"

#include <map>
#include <string>
#include <vector>

struct FakeControl {
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    std::vector<std::string> list; // drop-down entries
    int selection = -1;
    std::vector<std::pair<std::string, bool>> checks; // check-list entries
    bool made = false;                                // made at run time
    qfw::ItemRect rect;
};

struct FakeMessage {
    std::string text;
    unsigned style;
};

class FakeDialogItems : public qfw::DialogItems {
public:
    std::map<int, FakeControl> controls;
    std::vector<FakeMessage> messages;
    int focus = 0;
    qfw::ItemRect window{100, 50, 100 + 330, 50 + 250};

    FakeControl& At(int id) { return controls[id]; }
    // Disabled or hidden as the template makes them.
    void Declare(int id, bool enabled, bool visible) {
        At(id).enabled = enabled;
        At(id).visible = visible;
    }
    // A user's click on a button: auto buttons check themselves first.
    void Click(int id) { At(id).checked = !At(id).checked; }
    void Type(int id, const std::string& text) { At(id).text = text; }

    uint32_t Number(int id, bool* ok) override;
    void SetNumber(int id, uint32_t value) override { At(id).text = std::to_string(value); }
    std::string Text(int id) override { return At(id).text; }
    bool Checked(int id) override { return controls.count(id) && controls[id].checked; }
    void SetChecked(int id, bool on) override { At(id).checked = on; }
    void Enable(int id, bool on) override { At(id).enabled = on; }
    void Show(int id, bool on) override { At(id).visible = on; }
    void Focus(int id) override { focus = id; }
    void AddListEntry(int id, const std::string& text) override { At(id).list.push_back(text); }
    int ListSelection(int id) override { return At(id).selection; }
    void SelectListEntry(int id, int index) override {
        FakeControl& c = At(id);
        c.selection = index >= 0 && index < static_cast<int>(c.list.size()) ? index : -1;
    }
    void AddCheckEntry(int id, const std::string& text, bool checked) override {
        At(id).checks.emplace_back(text, checked);
    }
    int EntryCount(int id) override { return static_cast<int>(At(id).checks.size()); }
    std::string EntryText(int id, int i) override { return At(id).checks.at(i).first; }
    bool EntryChecked(int id, int i) override { return At(id).checks.at(i).second; }
    qfw::ItemRect WindowRect() override { return window; }
    void AddCheckBox(int id, const char*, const qfw::ItemRect& r) override {
        At(id).made = true;
        At(id).rect = r;
    }
    int Message(const char* text, unsigned style) override {
        messages.push_back({text, style});
        return 1;
    }
};
