#pragma once
// The one installed object of an interface that a lower layer declares and a higher one fills in:
// class zItemServices : public cInstallable<zItemServices>. The interface's own default answers
// (an object of the class itself) stand in while none is installed, so callers never test for it.

template <class T>
class cInstallable {
public:
    static T& Get() { return theInstalled ? *theInstalled : Fallback(); }
    // theObject stays the caller's; null takes it away again.
    static void Install(T* theObject) { theInstalled = theObject; }

private:
    static T& Fallback()
    {
        static T theNone;
        return theNone;
    }
    static inline T* theInstalled = nullptr;
};
