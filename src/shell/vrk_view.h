#pragma once
// CVRKView: the plain view of the main frame, the one the engine's frame
// memory shows through. Every form is a view; the form register names which
// view class a form id stands for by a factory of that class.
#include <memory>

class CVRKView {
public:
    virtual ~CVRKView() = default;
    // After the view became the main frame's view.
    virtual void OnInitialUpdate() {}
    // Form views answer true (see CVRKFormView).
    virtual bool IsFormView() const { return false; }
};

using ViewFactory = std::unique_ptr<CVRKView> (*)();

std::unique_ptr<CVRKView> createVRKView();
