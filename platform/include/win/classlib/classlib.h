// The class library: everything of it in one include.
#pragma once

#include "win/classlib/archive.h"
#include "win/classlib/cmdtarget.h"
#include "win/classlib/collections.h"
#include "win/classlib/controls.h"
#include "win/classlib/datax.h"
#include "win/classlib/dc.h"
#include "win/classlib/exception.h"
#include "win/classlib/file.h"
#include "win/classlib/gdiobj.h"
#include "win/classlib/geometry.h"
#include "win/classlib/imagelist.h"
#include "win/classlib/object.h"
#include "win/classlib/state.h"
#include "win/classlib/winapp.h"
#include "win/classlib/wnd.h"
