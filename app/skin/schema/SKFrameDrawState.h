// What the schema's frame drawing (SKSkinFrameDraw.cpp) reads of a skinned
// frame: a small record the frame (frame/) fills for each call, with the
// few questions only the frame can answer as they arise.
#pragma once

#include "app/skin/schema/SKSkinScrollBar.h"
#include "win/classlib/classlib.h"

class CSKSkinManagerClass;

class ISKFrameDrawHost {
public:
    // The skin class of a theme class name for this frame's window.
    virtual CSKSkinManagerClass* FrameSkinClass(LPCWSTR className) = 0;
    // The brush behind the frame's own drawing (its background).
    virtual HBRUSH FrameBackgroundBrush(CDC* dc) = 0;
    // The caption buttons, right to left: how many, and one placed at its
    // rectangle (frame coordinates) and drawn.
    virtual INT_PTR FrameCaptionButtonCount() = 0;
    virtual void DrawFrameCaptionButton(INT_PTR index, const RECT& rect, CDC* dc) = 0;

protected:
    ~ISKFrameDrawHost() = default;
};

struct SKFrameDrawState {
    HWND window = nullptr;
    RECT borders{};  // the frame's borders; top is the caption's height
    BOOL active = FALSE;
    // The running scroll-bar tracking, or null.
    const SkinScrollBarTrack* tracking = nullptr;
    ISKFrameDrawHost* host = nullptr;
};
