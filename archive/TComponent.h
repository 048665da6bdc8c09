#pragma once
// Minimal component base: an owner destroys the components it owns, and each component knows
// when its destruction is under way (events are not raised then).
// A component given an owner must be created with new; the owner deletes it.
#include <vector>

class TComponent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // True from the moment destruction begins.
    bool IsDestroying() const { return FDestroying; }

protected:
    // Derived destructors call this first, so that their clean-up already sees the flag.
    void Destroying() { FDestroying = true; }

private:
    void InsertComponent(TComponent* child);
    void RemoveComponent(TComponent* child);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    bool FDestroying = false;
};
