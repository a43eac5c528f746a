#pragma once

// The engine manager interface, as the engine library exports it. The layout is the
// engine's binary contract: the three base operations, then 24 operations in a fixed
// order. Texts are UTF-16, zero-terminated; a text the console passes is valid during the
// call only, a text the engine passes or returns stays the engine's.

#include <cstdint>

struct SkarnGuid
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

// {0621D349-12FA-4FAC-AA76-5D3E902CA70F}
inline constexpr SkarnGuid IID_ISkarnManager = {
    0x0621D349, 0x12FA, 0x4FAC, {0xAA, 0x76, 0x5D, 0x3E, 0x90, 0x2C, 0xA7, 0x0F}};

class ISkarnManager;

// An event is a method bound to an object: the engine calls Code(Data, first, payload...).
// The empty event (both null) clears a registration.
struct TRunCompletedEvent
{
    void (*Code)(void* Data, std::int32_t first, const char16_t* output);
    void* Data;
};

struct TRunStatusChangedEvent
{
    void (*Code)(void* Data, std::int32_t first, std::int32_t value1, std::int32_t value2);
    void* Data;
};

struct TRunCriticalErrorEvent
{
    void (*Code)(void* Data, ISkarnManager* sender, std::int32_t errorCode);
    void* Data;
};

// The platform's base interface: query, add a reference, release a reference.
class IInterface
{
public:
    virtual std::int32_t QueryInterface(const SkarnGuid& iid, void** obj) = 0;
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;

protected:
    ~IInterface() = default;
};

// Places the console never calls keep placeholder signatures so the later places stay put.
class ISkarnManager : public IInterface
{
public:
    virtual void Reserved01() = 0;                                                                   // 1
    virtual const char16_t* Run(std::int32_t unused, const char16_t* input, std::int32_t async) = 0; // 2
    virtual void SetUpdateServer(const char16_t* server, const char16_t* appId,
                                 const char16_t* mode) = 0;            // 3
    virtual void SetDebugMode(bool on) = 0;                            // 4
    virtual void Reserved05() = 0;                                     // 5
    virtual void Reserved06() = 0;                                     // 6
    virtual void Reserved07() = 0;                                     // 7
    virtual const char16_t* GetInput() = 0;                            // 8
    virtual bool IsRunning() = 0;                                      // 9
    virtual void SetOnStatusChanged(TRunStatusChangedEvent event) = 0; // 10
    virtual void SetOnRunCompleted(TRunCompletedEvent event) = 0;      // 11
    virtual void Reserved12() = 0;                                     // 12
    virtual void Reserved13() = 0;                                     // 13
    virtual void SetDevMode(bool on) = 0;                              // 14
    virtual void Reserved15() = 0;                                     // 15
    virtual void SetTorvikMode(bool on) = 0;                           // 16
    virtual void Reserved17() = 0;                                     // 17
    virtual void SetOnCriticalError(TRunCriticalErrorEvent event) = 0; // 18
    virtual void Reserved19() = 0;                                     // 19
    virtual void Reserved20() = 0;                                     // 20
    virtual void Reserved21() = 0;                                     // 21
    virtual void Reserved22() = 0;                                     // 22
    virtual void Reserved23() = 0;                                     // 23
    virtual void Reserved24() = 0;                                     // 24

protected:
    ~ISkarnManager() = default;
};

// The factory export: fills *out with a new manager carrying one reference, or leaves it null.
extern "C" {
typedef std::int32_t (*TCreateSkarnManager)(ISkarnManager** out);
}
