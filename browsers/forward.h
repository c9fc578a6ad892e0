#pragma once
// Names of the browsers' classes, for headers that only pass pointers or references.

class zBrowserRow;
class zBrowserTopRow;
class zNavigator;
class zNavigatorCursor;
class zNavigatorPrivateCursor;
class zBrowserDrop;
