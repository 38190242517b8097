// A dialog template as the resource compiler writes it (DIALOG: DLGTEMPLATE, DIALOGEX: the
// extended header with its 0xFFFF signature), read into one record with its controls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ce {

// A name that is either a text or a 16-bit ordinal (the template's sz_Or_Ord).
struct TemplateName {
    std::u16string text;
    uint16_t ordinal = 0;  // nonzero when the name is an ordinal
    bool Empty() const { return text.empty() && ordinal == 0; }
};

struct DialogItemTemplate {
    uint32_t style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;
    TemplateName className;  // ordinals 0x80..0x85: Button, Edit, Static, ListBox, ScrollBar, ComboBox
    TemplateName title;
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    bool extended = false;
    uint32_t style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu, className;
    std::u16string title;
    bool hasFont = false;  // DS_SETFONT: the point size and face below are given
    int pointSize = 0, weight = 0;
    bool italic = false;
    std::u16string face;
    std::vector<DialogItemTemplate> items;
};

// None when the bytes end before the template does or a field is impossible.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes);

// The standard class a control ordinal names; empty for an unknown one.
std::u16string ControlClassOf(const TemplateName& name);

}  // namespace ce
