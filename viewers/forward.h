#pragma once
// Names of the viewer framework's classes, for headers that only pass pointers or references.

class zViewClassNode;
class zInspectorRegistry;
class zVWView;
class zVWCollection;
class zTabChangeObject;
class zPostViewerCommand;
class zOIDCollection;
class zViewInit;
struct zInspectParameters;
