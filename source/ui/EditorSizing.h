#pragma once

#include <array>

namespace zerval::ui
{
/** The editor's size as a percentage of its base size, for the header menu's "Size" choice; the
    editor implements it. The desktop's scale comes on top of these. */
class EditorSizing
{
public:
    static constexpr std::array<int, 4> choices { 75, 100, 150, 200 };

    virtual ~EditorSizing() = default;

    /** The choice the editor's size is exactly at; 0 for a size dragged to anything else. */
    virtual int getSizePercent() const = 0;

    virtual void setSizePercent (int percent) = 0;
};
} // namespace zerval::ui
