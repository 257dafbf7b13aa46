#pragma once

namespace zerval::ui
{
/** Shows and hides the preset browser; the editor, which owns the browser, implements it. */
class BrowserToggle
{
public:
    virtual ~BrowserToggle() = default;

    virtual bool isBrowserShown() const noexcept = 0;
    virtual void setBrowserShown (bool shouldBeShown) = 0;
};
} // namespace zerval::ui
