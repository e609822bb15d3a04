// The component model: components owned by a container and destroyed by it,
// named uniquely among their owner's components, with free notifications
// and the loading and destroying states.
//
// Components are created by Create<T>(owner, ...) and destroyed by Free(),
// because a component's OnCreate runs only once the whole object is built
// and its OnDestroy while it is still whole; C++ constructors and
// destructors cannot do either for a derived class.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/object.h"

namespace tarvel {

enum class TOperation { opInsert, opRemove };

// Component state flags.
enum TComponentStateFlag : unsigned { csLoading = 1u << 0, csDestroying = 1u << 1 };

class TComponent : public TPersistent {
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // Runs once the most derived constructor has finished.
  virtual void AfterConstruction();
  // Runs once before the destructors: marks the component as destroying.
  virtual void BeforeDestruction();

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // Raises EComponentError for an invalid identifier or a name that the
  // owner already holds.
  void SetName(const std::string& NewName);

  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const { return FComponents.at(Index); }
  // Position of this component among its owner's components, -1 without owner.
  int ComponentIndex() const;
  // Moves this component to Value among its owner's components; raises
  // EComponentError for a position outside the list.
  void SetComponentIndex(int Value);
  // The owned component named Name (without regard to case), or null.
  TComponent* FindComponent(std::string_view Name) const;
  // Frees every owned component, last first.
  void DestroyComponents();

  // AComponent is told (Notification opRemove) when this one is freed.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  unsigned ComponentState() const { return FState; }
  bool IsLoading() const { return (FState & csLoading) != 0; }
  bool IsDestroying() const { return (FState & csDestroying) != 0; }
  void SetLoading(bool Loading);

  std::string ClassName() const override { return "TComponent"; }
  static const TClassRef& ClassType();
  const TClassRef& ClassInfo() const override { return ClassType(); }

protected:
  // Called on the owner and on free-notification subscribers when a
  // component is inserted or removed.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Sets the first free name of BaseName, BaseName_1, BaseName_2, ...
  void SetUniqueName(const std::string& BaseName);

private:
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  TComponent* FOwner = nullptr;             // not owned
  std::string FName;
  std::vector<TComponent*> FComponents;     // owned
  std::vector<TComponent*> FFreeNotifies;   // not owned
  unsigned FState = 0;
  int32_t FTag = 0;
};

// Destroys a component the way its owner would: BeforeDestruction, then delete.
void Free(TComponent* AComponent);
// Destroys any object: a component as Free does, anything else by delete.
void FreeObject(TObject* AObject);

// Builds a component and completes it (AfterConstruction).
template <class T, class... Args>
T* Create(Args&&... args) {
  T* c = new T(std::forward<Args>(args)...);
  try {
    c->AfterConstruction();
  } catch (...) {
    Free(c);
    throw;
  }
  return c;
}

template <class T>
TClassDecl<T>& TClassDecl<T>::ComponentConstructor() {
  Ref_.CreateComponent = [](TComponent* owner) -> TComponent* { return Create<T>(owner); };
  Ref_.Construct = []() -> TObject* { return Create<T>(nullptr); };
  return *this;
}

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A non-visual container of components. Its components are built in code by
// the derived class's constructor (in place of a stored description).
class TDataModule : public TComponent {
public:
  // StoredName becomes the name, made unique among the owner's components.
  TDataModule(TComponent* AOwner, const std::string& StoredName);

  void AfterConstruction() override;   // runs OnCreate
  void BeforeDestruction() override;   // runs OnDestroy

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

  std::string ClassName() const override { return "TDataModule"; }
};

}  // namespace tarvel

namespace tarvel {

// A class reference: builds and completes an instance of one component class.
using TComponentClass = TComponent* (*)(TComponent* AOwner);

template <class T>
TComponent* ConstructComponent(TComponent* AOwner) {
  return Create<T>(AOwner);
}

template <class T>
constexpr TComponentClass ComponentClass() {
  return &ConstructComponent<T>;
}

}  // namespace tarvel
