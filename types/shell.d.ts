// Typed declarations of the page API: the public object `window.__SHELL__` and the bridge
// globals. Every page gets the object, but what its calls may do depends on the page:
//
// - local pages (the launcher's own front end) may use every member;
// - the game page (the page on the game's host) may use only the members tagged
//   `@pages local, game`, and the members that make no call (the dpi classes, `isShell`,
//   `transformCallback`, `convertFileSrc`, the mocks); every other call it makes is refused with
//   "Command <command> not allowed by ACL". A namespace whose comment says "Local pages only"
//   makes calls in all its members.
//
// Game developers should use types/game.d.ts, which declares the game page's part alone.
// Front-end developers reference this file; `scripts/test` checks it against types/sample/, and
// tests/js/game_page.test.js checks the `@pages` tags against the access tables.
//
// One section per namespace, in the order of `ShellApi` below. A namespace that is added to the
// page API adds its interface here and its member to `ShellApi`.

export {};

declare global {
  // ---- core ----------------------------------------------------------------
  // `invoke` makes whatever call it is given (the game page: only its granted commands); the
  // rest makes no call of its own, except `checkPermissions`, `requestPermissions` and
  // `addPluginListener`, which are local pages' only.

  namespace ShellCore {
    /** Options of a call: extra request headers. */
    interface InvokeOptions {
      headers?: Record<string, string> | Headers;
    }

    /** The arguments of a call: an object of named arguments, or raw bytes. */
    type InvokeArgs = Record<string, unknown> | number[] | ArrayBuffer | Uint8Array;

    /** Receives the messages a command streams to the page, in sending order. */
    class Channel<T = unknown> {
      constructor(onmessage?: (response: T) => void);
      readonly id: number;
      onmessage: (response: T) => void;
      cleanupCallback(): void;
      toJSON(): string;
    }

    /** A native object the core keeps for this page, under a resource id. */
    class Resource {
      constructor(rid: number);
      readonly rid: number;
      close(): Promise<void>;
    }

    class PluginListener {
      constructor(plugin: string, event: string, channelId: number);
      plugin: string;
      event: string;
      channelId: number;
      unregister(): Promise<void>;
    }

    interface Namespace {
      invoke<T>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T>;
      transformCallback<T = unknown>(callback?: (response: T) => void, once?: boolean): number;
      convertFileSrc(filePath: string, protocol?: string): string;
      isShell(): boolean;
      checkPermissions<T>(plugin: string): Promise<T>;
      requestPermissions<T>(plugin: string): Promise<T>;
      readonly SERIALIZE_TO_IPC_FN: '__SHELL_TO_IPC_KEY__';
      Channel: typeof Channel;
      Resource: typeof Resource;
      PluginListener: typeof PluginListener;
      addPluginListener<T>(
        plugin: string,
        event: string,
        callback: (payload: T) => void
      ): Promise<PluginListener>;
    }
  }

  // ---- dpi ------------------------------------------------------------------
  // Every page: these classes make no call.

  namespace ShellDpi {
    /** A size in logical pixels (physical pixels divided by the scale factor). */
    class LogicalSize {
      constructor(width: number, height: number);
      constructor(size: { width: number; height: number } | { Logical: { width: number; height: number } });
      readonly type: 'Logical';
      width: number;
      height: number;
      toLogical(): LogicalSize;
      /** Rounds to whole pixels, halves away from zero. */
      toPhysical(scaleFactor: number): PhysicalSize;
      toJSON(): { width: number; height: number };
    }

    /** A size in physical pixels. */
    class PhysicalSize {
      constructor(width: number, height: number);
      constructor(size: { width: number; height: number } | { Physical: { width: number; height: number } });
      readonly type: 'Physical';
      width: number;
      height: number;
      toLogical(scaleFactor: number): LogicalSize;
      toPhysical(): PhysicalSize;
      toJSON(): { width: number; height: number };
    }

    class LogicalPosition {
      constructor(x: number, y: number);
      constructor(position: { x: number; y: number } | { Logical: { x: number; y: number } });
      readonly type: 'Logical';
      x: number;
      y: number;
      toLogical(): LogicalPosition;
      toPhysical(scaleFactor: number): PhysicalPosition;
      toJSON(): { x: number; y: number };
    }

    class PhysicalPosition {
      constructor(x: number, y: number);
      constructor(position: { x: number; y: number } | { Physical: { x: number; y: number } });
      readonly type: 'Physical';
      x: number;
      y: number;
      toLogical(scaleFactor: number): LogicalPosition;
      toPhysical(): PhysicalPosition;
      toJSON(): { x: number; y: number };
    }

    type SizeLike = LogicalSize | PhysicalSize | Size;
    type PositionLike = LogicalPosition | PhysicalPosition | Position;

    /** A size in either unit, as commands take it: {"Logical": {...}} or {"Physical": {...}}. */
    class Size {
      constructor(size: LogicalSize | PhysicalSize);
      readonly size: LogicalSize | PhysicalSize;
      toLogical(scaleFactor: number): LogicalSize;
      toPhysical(scaleFactor: number): PhysicalSize;
      toJSON(): { Logical: { width: number; height: number } } | { Physical: { width: number; height: number } };
    }

    class Position {
      constructor(position: LogicalPosition | PhysicalPosition);
      readonly position: LogicalPosition | PhysicalPosition;
      toLogical(scaleFactor: number): LogicalPosition;
      toPhysical(scaleFactor: number): PhysicalPosition;
      toJSON(): { Logical: { x: number; y: number } } | { Physical: { x: number; y: number } };
    }

    interface Namespace {
      LogicalPosition: typeof LogicalPosition;
      LogicalSize: typeof LogicalSize;
      PhysicalPosition: typeof PhysicalPosition;
      PhysicalSize: typeof PhysicalSize;
      Position: typeof Position;
      Size: typeof Size;
    }
  }

  // ---- event ----------------------------------------------------------------
  // Local pages only.

  namespace ShellEvents {
    /** Which listeners an event is for, or which events a listener wants. */
    type EventTarget =
      | { kind: 'Any' }
      | { kind: 'AnyLabel'; label: string }
      | { kind: 'App' }
      | { kind: 'Window'; label: string }
      | { kind: 'Webview'; label: string }
      | { kind: 'WebviewWindow'; label: string };

    /**
     * An event name: letters, digits and - / : _ only. The launcher's own events are the
     * values of ShellEvent.
     */
    type EventName = `${ShellEventName}` | (string & Record<never, never>);

    type ShellEventName =
      | 'shell://resize'
      | 'shell://move'
      | 'shell://close-requested'
      | 'shell://destroyed'
      | 'shell://focus'
      | 'shell://blur'
      | 'shell://scale-change'
      | 'shell://theme-changed'
      | 'shell://window-created'
      | 'shell://webview-created'
      | 'shell://drag-enter'
      | 'shell://drag-over'
      | 'shell://drag-drop'
      | 'shell://drag-leave'
      | 'shell://suspended'
      | 'shell://resumed';

    /** What a handler receives. `id` is the listener's event id (-1 for page-local events). */
    interface Event<T> {
      event: EventName;
      id: number;
      payload: T;
    }

    type EventCallback<T> = (event: Event<T>) => void;
    /** Stops the listener: in the page at once, in the core when the promise settles. */
    type UnlistenFn = () => Promise<void> | void;

    interface Options {
      /** A label (any window or web view with it) or a scope; everyone when absent. */
      target?: string | EventTarget;
    }

    interface Namespace {
      readonly ShellEvent: {
        readonly WINDOW_RESIZED: 'shell://resize';
        readonly WINDOW_MOVED: 'shell://move';
        readonly WINDOW_CLOSE_REQUESTED: 'shell://close-requested';
        readonly WINDOW_DESTROYED: 'shell://destroyed';
        readonly WINDOW_FOCUS: 'shell://focus';
        readonly WINDOW_BLUR: 'shell://blur';
        readonly WINDOW_SCALE_FACTOR_CHANGED: 'shell://scale-change';
        readonly WINDOW_THEME_CHANGED: 'shell://theme-changed';
        readonly WINDOW_CREATED: 'shell://window-created';
        readonly WEBVIEW_CREATED: 'shell://webview-created';
        readonly DRAG_ENTER: 'shell://drag-enter';
        readonly DRAG_OVER: 'shell://drag-over';
        readonly DRAG_DROP: 'shell://drag-drop';
        readonly DRAG_LEAVE: 'shell://drag-leave';
        readonly SUSPENDED: 'shell://suspended';
        readonly RESUMED: 'shell://resumed';
      };
      listen<T>(event: EventName, handler: EventCallback<T>, options?: Options): Promise<UnlistenFn>;
      /** Listens for the next event only: the listener is removed before the handler runs. */
      once<T>(event: EventName, handler: EventCallback<T>, options?: Options): Promise<UnlistenFn>;
      emit<T>(event: string, payload?: T): Promise<void>;
      emitTo<T>(target: string | EventTarget, event: string, payload?: T): Promise<void>;
    }
  }

  // ---- window ---------------------------------------------------------------
  // Local pages only, except the members tagged `@pages local, game`.

  namespace ShellWindow {
    type Theme = 'light' | 'dark';

    interface Monitor {
      name: string | null;
      size: ShellDpi.PhysicalSize;
      position: ShellDpi.PhysicalPosition;
      workArea: { position: ShellDpi.PhysicalPosition; size: ShellDpi.PhysicalSize };
      scaleFactor: number | null;
    }

    type DragDropEvent =
      | { type: 'enter'; paths: string[]; position: ShellDpi.PhysicalPosition }
      | { type: 'over'; position: ShellDpi.PhysicalPosition }
      | { type: 'drop'; paths: string[]; position: ShellDpi.PhysicalPosition }
      | { type: 'leave' };

    type UserAttentionType = 1 | 2;
    type ProgressBarStatus = 'none' | 'normal' | 'indeterminate' | 'paused' | 'error';

    class CloseRequestedEvent {
      readonly event: ShellEvents.EventName;
      readonly id: number;
      /** Keeps the window open: it is not destroyed after the handler. */
      preventDefault(): void;
      isPreventDefault(): boolean;
    }

    /** Page-local events of a window or web view object, raised when its creation settles. */
    type CreationEvent = 'shell://created' | 'shell://error';

    /** Events of one window or web view object: scoped to the object's label. */
    interface Scoped {
      readonly label: string;
      listen<T>(event: ShellEvents.EventName | CreationEvent, handler: ShellEvents.EventCallback<T>): Promise<ShellEvents.UnlistenFn>;
      once<T>(event: ShellEvents.EventName | CreationEvent, handler: ShellEvents.EventCallback<T>): Promise<ShellEvents.UnlistenFn>;
      emit<T>(event: string, payload?: T): Promise<void>;
      emitTo<T>(target: string | ShellEvents.EventTarget, event: string, payload?: T): Promise<void>;
      onDragDropEvent(handler: ShellEvents.EventCallback<DragDropEvent>): Promise<ShellEvents.UnlistenFn>;
    }

    interface WindowOptions {
      /** Sets up an object for an existing window instead of creating one. */
      skip?: boolean;
      [option: string]: unknown;
    }

    class Window implements Scoped {
      /** Creates a window (unless `options.skip`); shell://created or shell://error follows. */
      constructor(label: string, options?: WindowOptions);
      readonly label: string;
      static getCurrent(): Window;
      static getAll(): Promise<Window[]>;
      static getByLabel(label: string): Promise<Window | null>;

      listen<T>(event: ShellEvents.EventName | CreationEvent, handler: ShellEvents.EventCallback<T>): Promise<ShellEvents.UnlistenFn>;
      once<T>(event: ShellEvents.EventName | CreationEvent, handler: ShellEvents.EventCallback<T>): Promise<ShellEvents.UnlistenFn>;
      emit<T>(event: string, payload?: T): Promise<void>;
      emitTo<T>(target: string | ShellEvents.EventTarget, event: string, payload?: T): Promise<void>;
      onResized(handler: ShellEvents.EventCallback<ShellDpi.PhysicalSize>): Promise<ShellEvents.UnlistenFn>;
      onMoved(handler: ShellEvents.EventCallback<ShellDpi.PhysicalPosition>): Promise<ShellEvents.UnlistenFn>;
      /** Holds every close of this window off; the window is destroyed after the handler unless it calls preventDefault(). */
      onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<ShellEvents.UnlistenFn>;
      onDragDropEvent(handler: ShellEvents.EventCallback<DragDropEvent>): Promise<ShellEvents.UnlistenFn>;
      onFocusChanged(handler: ShellEvents.EventCallback<boolean>): Promise<ShellEvents.UnlistenFn>;
      onScaleChanged(handler: ShellEvents.EventCallback<{ scaleFactor: number; size: { width: number; height: number } }>): Promise<ShellEvents.UnlistenFn>;
      onThemeChanged(handler: ShellEvents.EventCallback<Theme>): Promise<ShellEvents.UnlistenFn>;

      scaleFactor(): Promise<number>;
      innerPosition(): Promise<ShellDpi.PhysicalPosition>;
      outerPosition(): Promise<ShellDpi.PhysicalPosition>;
      innerSize(): Promise<ShellDpi.PhysicalSize>;
      outerSize(): Promise<ShellDpi.PhysicalSize>;
      isFullscreen(): Promise<boolean>;
      isMinimized(): Promise<boolean>;
      isMaximized(): Promise<boolean>;
      isFocused(): Promise<boolean>;
      isDecorated(): Promise<boolean>;
      isResizable(): Promise<boolean>;
      isMaximizable(): Promise<boolean>;
      isMinimizable(): Promise<boolean>;
      isClosable(): Promise<boolean>;
      isVisible(): Promise<boolean>;
      isEnabled(): Promise<boolean>;
      isAlwaysOnTop(): Promise<boolean>;
      title(): Promise<string>;
      theme(): Promise<Theme | null>;
      activityName(): Promise<string>;
      sceneIdentifier(): Promise<string>;

      /** @pages local, game */
      center(): Promise<void>;
      /**
       * Asks the window to close as its close button does: listeners may hold it off.
       * @pages local, game
       */
      close(): Promise<void>;
      /**
       * Closes the window at once.
       * @pages local, game
       */
      destroy(): Promise<void>;
      show(): Promise<void>;
      hide(): Promise<void>;
      setFocus(): Promise<void>;
      minimize(): Promise<void>;
      unminimize(): Promise<void>;
      maximize(): Promise<void>;
      unmaximize(): Promise<void>;
      toggleMaximize(): Promise<void>;
      startDragging(): Promise<void>;
      startResizeDragging(direction: string): Promise<void>;
      requestUserAttention(requestType: UserAttentionType | null): Promise<void>;
      /** @pages local, game */
      setSize(size: ShellDpi.SizeLike): Promise<void>;
      setMinSize(size: ShellDpi.SizeLike | null | undefined): Promise<void>;
      setMaxSize(size: ShellDpi.SizeLike | null | undefined): Promise<void>;
      setSizeConstraints(constraints: Record<string, number | undefined>): Promise<void>;
      setPosition(position: ShellDpi.PositionLike): Promise<void>;
      /** @pages local, game */
      setFullscreen(fullscreen: boolean): Promise<void>;
      setSimpleFullscreen(fullscreen: boolean): Promise<void>;
      setResizable(resizable: boolean): Promise<void>;
      setEnabled(enabled: boolean): Promise<void>;
      setMaximizable(maximizable: boolean): Promise<void>;
      setMinimizable(minimizable: boolean): Promise<void>;
      setClosable(closable: boolean): Promise<void>;
      setTitle(title: string): Promise<void>;
      setDecorations(decorations: boolean): Promise<void>;
      setShadow(enable: boolean): Promise<void>;
      setEffects(effects: { effects: string[]; state?: string; radius?: number; color?: unknown }): Promise<void>;
      clearEffects(): Promise<void>;
      setAlwaysOnTop(alwaysOnTop: boolean): Promise<void>;
      setAlwaysOnBottom(alwaysOnBottom: boolean): Promise<void>;
      setContentProtected(protected_: boolean): Promise<void>;
      setSkipTaskbar(skip: boolean): Promise<void>;
      setVisibleOnAllWorkspaces(visible: boolean): Promise<void>;
      setFocusable(focusable: boolean): Promise<void>;
      setIcon(icon: unknown): Promise<void>;
      setOverlayIcon(icon?: unknown): Promise<void>;
      setBadgeCount(count?: number): Promise<void>;
      setBadgeLabel(label?: string): Promise<void>;
      setProgressBar(state: { status?: ProgressBarStatus; progress?: number }): Promise<void>;
      setCursorGrab(grab: boolean): Promise<void>;
      setCursorVisible(visible: boolean): Promise<void>;
      setCursorIcon(icon: string): Promise<void>;
      setCursorPosition(position: ShellDpi.PositionLike): Promise<void>;
      setIgnoreCursorEvents(ignore: boolean): Promise<void>;
      setBackgroundColor(color: unknown): Promise<void>;
      setTheme(theme?: Theme | null): Promise<void>;
      setTitleBarStyle(style: string): Promise<void>;
    }

    interface Namespace {
      Window: typeof Window;
      CloseRequestedEvent: typeof CloseRequestedEvent;
      readonly Effect: Readonly<Record<string, string>>;
      readonly EffectState: {
        readonly FollowsWindowActiveState: 'followsWindowActiveState';
        readonly Active: 'active';
        readonly Inactive: 'inactive';
      };
      readonly ProgressBarStatus: {
        readonly None: 'none';
        readonly Normal: 'normal';
        readonly Indeterminate: 'indeterminate';
        readonly Paused: 'paused';
        readonly Error: 'error';
      };
      readonly UserAttentionType: { readonly Critical: 1; readonly Informational: 2 };
      LogicalPosition: typeof ShellDpi.LogicalPosition;
      LogicalSize: typeof ShellDpi.LogicalSize;
      PhysicalPosition: typeof ShellDpi.PhysicalPosition;
      PhysicalSize: typeof ShellDpi.PhysicalSize;
      getCurrentWindow(): Window;
      getAllWindows(): Promise<Window[]>;
      currentMonitor(): Promise<Monitor | null>;
      primaryMonitor(): Promise<Monitor | null>;
      monitorFromPoint(x: number, y: number): Promise<Monitor | null>;
      availableMonitors(): Promise<Monitor[]>;
      cursorPosition(): Promise<ShellDpi.PhysicalPosition>;
    }
  }

  // ---- webview --------------------------------------------------------------
  // Local pages only.

  namespace ShellWebview {
    /** Operations of a web view that the combined window-and-web-view object shares. */
    interface WebviewOperations {
      /** Top-left corner relative to the window's client area. */
      position(): Promise<ShellDpi.PhysicalPosition>;
      size(): Promise<ShellDpi.PhysicalSize>;
      setZoom(scaleFactor: number): Promise<void>;
      setAutoResize(autoResize: boolean): Promise<void>;
      reparent(window: ShellWindow.Window | string): Promise<void>;
      clearAllBrowsingData(): Promise<void>;
    }

    class Webview implements ShellWindow.Scoped, WebviewOperations {
      /** Creates a web view in `window` (unless `options.skip`). */
      constructor(window: ShellWindow.Window, label: string, options?: ShellWindow.WindowOptions);
      readonly window: ShellWindow.Window;
      readonly label: string;
      static getCurrent(): Webview;
      static getAll(): Promise<Webview[]>;
      static getByLabel(label: string): Promise<Webview | null>;
      listen<T>(event: ShellEvents.EventName | ShellWindow.CreationEvent, handler: ShellEvents.EventCallback<T>): Promise<ShellEvents.UnlistenFn>;
      once<T>(event: ShellEvents.EventName | ShellWindow.CreationEvent, handler: ShellEvents.EventCallback<T>): Promise<ShellEvents.UnlistenFn>;
      emit<T>(event: string, payload?: T): Promise<void>;
      emitTo<T>(target: string | ShellEvents.EventTarget, event: string, payload?: T): Promise<void>;
      onDragDropEvent(handler: ShellEvents.EventCallback<ShellWindow.DragDropEvent>): Promise<ShellEvents.UnlistenFn>;
      position(): Promise<ShellDpi.PhysicalPosition>;
      size(): Promise<ShellDpi.PhysicalSize>;
      setZoom(scaleFactor: number): Promise<void>;
      setAutoResize(autoResize: boolean): Promise<void>;
      reparent(window: ShellWindow.Window | string): Promise<void>;
      clearAllBrowsingData(): Promise<void>;
      close(): Promise<void>;
      show(): Promise<void>;
      hide(): Promise<void>;
      setFocus(): Promise<void>;
      setSize(size: ShellDpi.SizeLike): Promise<void>;
      setPosition(position: ShellDpi.PositionLike): Promise<void>;
      setBackgroundColor(color: unknown): Promise<void>;
    }

    interface Namespace {
      Webview: typeof Webview;
      getCurrentWebview(): Webview;
      getAllWebviews(): Promise<Webview[]>;
    }
  }

  // ---- webviewWindow --------------------------------------------------------
  // Local pages only, except what it inherits from ShellWindow.Window tagged
  // `@pages local, game`.

  namespace ShellWebviewWindow {
    /** A window and the web view of the same label that fills it. */
    class WebviewWindow extends ShellWindow.Window implements ShellWebview.WebviewOperations {
      constructor(label: string, options?: ShellWindow.WindowOptions);
      static getCurrent(): WebviewWindow;
      static getAll(): Promise<WebviewWindow[]>;
      static getByLabel(label: string): Promise<WebviewWindow | null>;
      position(): Promise<ShellDpi.PhysicalPosition>;
      size(): Promise<ShellDpi.PhysicalSize>;
      setZoom(scaleFactor: number): Promise<void>;
      setAutoResize(autoResize: boolean): Promise<void>;
      reparent(window: ShellWindow.Window | string): Promise<void>;
      clearAllBrowsingData(): Promise<void>;
    }

    interface Namespace {
      WebviewWindow: typeof WebviewWindow;
      getCurrentWebviewWindow(): WebviewWindow;
      getAllWebviewWindows(): Promise<WebviewWindow[]>;
    }
  }

  // ---- mocks ----------------------------------------------------------------

  namespace ShellMocks {
    interface Namespace {
      /**
       * Answers every call of a page that runs without the bridge (a game's own tests). With
       * `shouldMockEvents`, listen and emit work inside the page. Throws in a page with the bridge.
       */
      mockIPC(
        handler: (cmd: string, args: Record<string, unknown>, options?: ShellCore.InvokeOptions) => unknown,
        options?: { shouldMockEvents?: boolean }
      ): void;
      /** The page lives in window `current`. */
      mockWindows(current: string, ...additionalWindows: string[]): void;
      mockConvertFileSrc(osName: string): void;
      /** Removes what the other mocks put in place. */
      clearMocks(): void;
    }
  }

  // ---- image -----------------------------------------------------------------
  // Local pages only.

  namespace ShellImage {
    /** Bytes as pages hold them. */
    type Bytes = number[] | Uint8Array | ArrayBuffer;

    /** An RGBA image (4 bytes a pixel, rows from the top) kept by the core. */
    class Image extends ShellCore.Resource {
      constructor(rid: number);
      /** Keeps the bytes exactly as given; their count is not checked against the size. */
      static new(rgba: Bytes, width: number, height: number): Promise<Image>;
      /** Always refused: this program decodes no image files. */
      static fromBytes(bytes: Bytes): Promise<Image>;
      /** Always refused: this program decodes no image files. */
      static fromPath(path: string): Promise<Image>;
      rgba(): Promise<Uint8Array>;
      size(): Promise<{ width: number; height: number }>;
    }

    /** An image given inline, without keeping it. */
    interface RgbaImage {
      rgba: Bytes;
      width: number;
      height: number;
    }

    /**
     * What menus take as an image: an Image, inline pixels, or (where icons go) an icon name.
     * Raw bytes would need an image decoder, which this program does not have.
     */
    type ImageArgument = Image | RgbaImage | string | Bytes;

    interface Namespace {
      Image: typeof Image;
      transformImage(image: ImageArgument | null | undefined): number | string | number[] | object | null;
    }
  }

  // ---- menu ------------------------------------------------------------------
  // Local pages only.

  namespace ShellMenu {
    type ItemKind = 'Menu' | 'MenuItem' | 'Predefined' | 'Submenu' | 'Check' | 'Icon';

    /** A position: a dpi position object, a wire form, or {x, y} in logical pixels. */
    type PositionArgument =
      | { type: 'Logical' | 'Physical'; x: number; y: number }
      | { position: { type: 'Logical' | 'Physical'; x: number; y: number } }
      | { Logical: { x: number; y: number } }
      | { Physical: { x: number; y: number } }
      | { x: number; y: number };

    /** A window by label, or any window object. */
    type WindowArgument = string | { label: string };

    type NativeIconName =
      | 'Add' | 'Remove' | 'Folder' | 'Home' | 'Info' | 'Warning' | 'Error' | 'Question'
      | 'Computer' | 'Network' | 'User' | 'Users' | 'Refresh' | 'Share' | 'Trash' | 'TrashFull'
      | 'GoBack' | 'GoForward' | 'Locked' | 'Unlocked' | 'EnterFullScreen' | 'ExitFullScreen'
      | 'Stop' | 'Settings' | 'Bookmarks' | 'Help' | 'Search' | 'Open' | 'Save' | 'Quit'
      | 'Play' | 'Pause' | 'Sound' | 'Mute' | 'Games';

    type StandardItem =
      | 'Separator' | 'Copy' | 'Cut' | 'Paste' | 'SelectAll' | 'Undo' | 'Redo' | 'Minimize'
      | 'Maximize' | 'Fullscreen' | 'Hide' | 'HideOthers' | 'ShowAll' | 'CloseWindow' | 'Quit'
      | 'About' | 'Services' | 'BringAllToFront';

    interface AboutMetadata {
      name?: string;
      version?: string;
      shortVersion?: string;
      authors?: string[];
      comments?: string;
      copyright?: string;
      license?: string;
      website?: string;
      websiteLabel?: string;
      credits?: string;
      icon?: ShellImage.ImageArgument;
    }

    interface ItemOptions {
      /** The id sent to `action` when the item is chosen; made up when absent. */
      id?: string;
      /** Called with the item's id when the user chooses it. */
      action?: (id: string) => void;
      /** When nested in `items`, says which kind of item to make (else told by the keys). */
      kind?: Exclude<ItemKind, 'Menu'>;
    }
    interface MenuItemOptions extends ItemOptions {
      /** The label; "&" marks the mnemonic character. */
      text?: string;
      enabled?: boolean;
      /** A keyboard shortcut such as "CmdOrCtrl+Shift+K". */
      accelerator?: string | null;
    }
    interface CheckMenuItemOptions extends MenuItemOptions {
      checked?: boolean;
    }
    interface IconMenuItemOptions extends MenuItemOptions {
      icon?: ShellImage.ImageArgument | null;
      nativeIcon?: NativeIconName | null;
    }
    interface PredefinedMenuItemOptions extends ItemOptions {
      item: StandardItem | { About: AboutMetadata | null };
      text?: string;
    }
    type NestedItem =
      | MenuItemBase
      | MenuItemOptions
      | CheckMenuItemOptions
      | IconMenuItemOptions
      | PredefinedMenuItemOptions
      | SubmenuOptions;
    interface SubmenuOptions extends ItemOptions {
      text?: string;
      enabled?: boolean;
      items?: NestedItem[];
    }
    interface MenuOptions extends ItemOptions {
      items?: NestedItem[];
    }

    class MenuItemBase extends ShellCore.Resource {
      readonly id: string;
      readonly kind: ItemKind;
    }

    /** Shared by Menu and Submenu. */
    interface ItemContainer {
      append(items: NestedItem | NestedItem[]): Promise<void>;
      prepend(items: NestedItem | NestedItem[]): Promise<void>;
      insert(items: NestedItem | NestedItem[], position: number): Promise<void>;
      /** The item stays usable (and kept) until it is closed. */
      remove(item: MenuItemBase): Promise<void>;
      removeAt(position: number): Promise<MenuEntry | null>;
      items(): Promise<MenuEntry[]>;
      /** Looks into submenus too. */
      get(id: string): Promise<MenuEntry | null>;
      /** At `at` (from the web view's top-left corner) or the mouse cursor. */
      popup(at?: PositionArgument | null, window?: WindowArgument | null): Promise<void>;
    }

    class MenuItem extends MenuItemBase {
      constructor(rid: number, id: string);
      static new(options?: MenuItemOptions): Promise<MenuItem>;
      text(): Promise<string>;
      setText(text: string): Promise<void>;
      isEnabled(): Promise<boolean>;
      setEnabled(enabled: boolean): Promise<void>;
      setAccelerator(accelerator: string | null): Promise<void>;
    }
    class CheckMenuItem extends MenuItemBase {
      constructor(rid: number, id: string);
      static new(options?: CheckMenuItemOptions): Promise<CheckMenuItem>;
      text(): Promise<string>;
      setText(text: string): Promise<void>;
      isEnabled(): Promise<boolean>;
      setEnabled(enabled: boolean): Promise<void>;
      setAccelerator(accelerator: string | null): Promise<void>;
      isChecked(): Promise<boolean>;
      setChecked(checked: boolean): Promise<void>;
    }
    class IconMenuItem extends MenuItemBase {
      constructor(rid: number, id: string);
      static new(options?: IconMenuItemOptions): Promise<IconMenuItem>;
      text(): Promise<string>;
      setText(text: string): Promise<void>;
      isEnabled(): Promise<boolean>;
      setEnabled(enabled: boolean): Promise<void>;
      setAccelerator(accelerator: string | null): Promise<void>;
      setIcon(icon: ShellImage.ImageArgument | null): Promise<void>;
      setNativeIcon(icon: NativeIconName | null): Promise<void>;
    }
    class PredefinedMenuItem extends MenuItemBase {
      constructor(rid: number, id: string);
      static new(options: PredefinedMenuItemOptions): Promise<PredefinedMenuItem>;
      text(): Promise<string>;
      setText(text: string): Promise<void>;
    }
    interface Submenu extends ItemContainer {}
    class Submenu extends MenuItemBase {
      constructor(rid: number, id: string);
      static new(options?: SubmenuOptions): Promise<Submenu>;
      text(): Promise<string>;
      setText(text: string): Promise<void>;
      isEnabled(): Promise<boolean>;
      setEnabled(enabled: boolean): Promise<void>;
      /** Does nothing outside macOS. */
      setAsWindowsMenuForNSApp(): Promise<void>;
      /** Does nothing outside macOS. */
      setAsHelpMenuForNSApp(): Promise<void>;
    }
    interface Menu extends ItemContainer {}
    class Menu extends MenuItemBase {
      constructor(rid: number, id: string);
      static new(options?: MenuOptions): Promise<Menu>;
      /** File, Edit, View, Window and Help with their usual items. */
      static default(): Promise<Menu>;
      /** Shown on every window without a menu bar of its own; answers the previous one. */
      setAsAppMenu(): Promise<Menu | null>;
      /** The menu bar of `window` (the calling window by default); answers the previous one. */
      setAsWindowMenu(window?: WindowArgument | null): Promise<Menu | null>;
    }

    type MenuEntry = MenuItem | CheckMenuItem | IconMenuItem | PredefinedMenuItem | Submenu;

    interface Namespace {
      Menu: typeof Menu;
      MenuItem: typeof MenuItem;
      CheckMenuItem: typeof CheckMenuItem;
      IconMenuItem: typeof IconMenuItem;
      PredefinedMenuItem: typeof PredefinedMenuItem;
      Submenu: typeof Submenu;
      readonly NativeIcon: { readonly [Name in NativeIconName]: Name };
      itemFromKind(item: [number, string, ItemKind]): MenuEntry | Menu;
    }
  }

  // ---- tray ------------------------------------------------------------------
  // Local pages only.

  namespace ShellTray {
    interface TrayIconOptions {
      id?: string;
      icon?: ShellImage.ImageArgument;
      menu?: ShellMenu.Menu | ShellMenu.Submenu;
      tooltip?: string;
      title?: string;
      tempDirPath?: string;
      iconAsTemplate?: boolean;
      menuOnLeftClick?: boolean;
      action?: (event: unknown) => void;
    }

    /**
     * A tray icon. This program registers no tray group: every call is refused with
     * "plugin tray not found".
     */
    class TrayIcon extends ShellCore.Resource {
      constructor(rid: number, id: string);
      readonly id: string;
      static new(options?: TrayIconOptions): Promise<TrayIcon>;
      static getById(id: string): Promise<TrayIcon | null>;
      static removeById(id: string): Promise<void>;
      setIcon(icon: ShellImage.ImageArgument | null): Promise<void>;
      setMenu(menu: ShellMenu.Menu | ShellMenu.Submenu | null): Promise<void>;
      setTooltip(tooltip: string | null): Promise<void>;
      setTitle(title: string | null): Promise<void>;
      setVisible(visible: boolean): Promise<void>;
      setTempDirPath(path: string | null): Promise<void>;
      setIconAsTemplate(asTemplate: boolean): Promise<void>;
      setIconWithAsTemplate(icon: ShellImage.ImageArgument | null, asTemplate: boolean): Promise<void>;
      setShowMenuOnLeftClick(onLeft: boolean): Promise<void>;
    }

    interface Namespace {
      TrayIcon: typeof TrayIcon;
    }
  }

  // ---- app -------------------------------------------------------------------
  // Local pages only.

  namespace ShellApp {
    /** The kinds of installer the launcher may have been delivered in. */
    enum BundleType {
      Nsis = 'nsis',
      Msi = 'msi',
      Deb = 'deb',
      Rpm = 'rpm',
      AppImage = 'appimage',
      App = 'app',
    }

    interface Namespace {
      readonly BundleType: typeof BundleType;
      getName(): Promise<string>;
      getVersion(): Promise<string>;
      getIdentifier(): Promise<string>;
      /** The version of the page bridge. */
      getShellVersion(): Promise<string>;
      /** How the launcher was installed; null for a program no installer delivered. */
      getBundleType(): Promise<BundleType | null>;
      supportsMultipleWindows(): Promise<boolean>;
      // The launcher refuses the calls below: no capability grants them.
      show(): Promise<void>;
      hide(): Promise<void>;
      setTheme(theme?: ShellWindow.Theme | null): Promise<void>;
      setDockVisibility(visible: boolean): Promise<void>;
      fetchDataStoreIdentifiers(): Promise<number[][]>;
      removeDataStore(uuid: number[]): Promise<void>;
      defaultWindowIcon(): Promise<ShellCore.Resource | null>;
      onBackButtonPress(handler: (payload: unknown) => void): Promise<ShellCore.PluginListener>;
    }
  }

  // ---- path ------------------------------------------------------------------
  // Local pages only.

  namespace ShellPath {
    /** The codes by which the launcher names the standard folders. */
    enum BaseDirectory {
      Audio = 1,
      Cache = 2,
      Config = 3,
      Data = 4,
      LocalData = 5,
      Document = 6,
      Download = 7,
      Picture = 8,
      Public = 9,
      Video = 10,
      Resource = 11,
      Temp = 12,
      AppConfig = 13,
      AppData = 14,
      AppLocalData = 15,
      AppCache = 16,
      AppLog = 17,
      Desktop = 18,
      Executable = 19,
      Font = 20,
      Home = 21,
      Runtime = 22,
      Template = 23,
    }

    /** Each answers the folder, or rejects with "unknown path" where the system has none. */
    type DirectoryFunction = () => Promise<string>;

    interface Namespace {
      readonly BaseDirectory: typeof BaseDirectory;
      appCacheDir: DirectoryFunction;
      appConfigDir: DirectoryFunction;
      appDataDir: DirectoryFunction;
      appLocalDataDir: DirectoryFunction;
      appLogDir: DirectoryFunction;
      audioDir: DirectoryFunction;
      cacheDir: DirectoryFunction;
      configDir: DirectoryFunction;
      dataDir: DirectoryFunction;
      desktopDir: DirectoryFunction;
      documentDir: DirectoryFunction;
      downloadDir: DirectoryFunction;
      executableDir: DirectoryFunction;
      fontDir: DirectoryFunction;
      homeDir: DirectoryFunction;
      localDataDir: DirectoryFunction;
      pictureDir: DirectoryFunction;
      publicDir: DirectoryFunction;
      resourceDir: DirectoryFunction;
      runtimeDir: DirectoryFunction;
      templateDir: DirectoryFunction;
      tempDir: DirectoryFunction;
      videoDir: DirectoryFunction;
      /** A file the launcher was delivered with; the path cannot leave the resource folder. */
      resolveResource(resourcePath: string): Promise<string>;
      /** An absolute path: the current directory with each path added in turn. */
      resolve(...paths: string[]): Promise<string>;
      normalize(path: string): Promise<string>;
      join(...paths: string[]): Promise<string>;
      /** Rejects with "path does not have a parent" for a root or the empty path. */
      dirname(path: string): Promise<string>;
      /** The extension without its dot; rejects with "path does not have an extension". */
      extname(path: string): Promise<string>;
      /** The last component less `ext`; rejects with "path does not have a basename". */
      basename(path: string, ext?: string): Promise<string>;
      isAbsolute(path: string): Promise<boolean>;
      /** The separator of path components on this system: "/" on Linux. */
      sep(): string;
      /** The delimiter of path lists on this system: ":" on Linux. */
      delimiter(): string;
    }
  }

  // ---- opener ----------------------------------------------------------------
  // Local pages only.

  namespace ShellOpener {
    interface Namespace {
      /**
       * Opens a link with the desktop's handler for its scheme (or with the program named by
       * `openWith`, when the opener scope admits it). Resolves once the desktop accepted it;
       * rejects with the refusal text ("Not allowed to open url ...") or the system's error.
       */
      openUrl(url: string | URL, openWith?: string): Promise<void>;
      /** Opens a file or folder with its default application, or with `openWith`. */
      openPath(path: string, openWith?: string): Promise<void>;
      /** Shows the folders of the given files in the file manager, with the files selected. */
      revealItemInDir(path: string | string[]): Promise<void>;
    }
  }

  // ---- the public API object -------------------------------------------------

  interface ShellApi {
    readonly core: ShellCore.Namespace;
    readonly dpi: ShellDpi.Namespace;
    readonly event: ShellEvents.Namespace;
    readonly window: ShellWindow.Namespace;
    readonly webview: ShellWebview.Namespace;
    readonly webviewWindow: ShellWebviewWindow.Namespace;
    readonly mocks: ShellMocks.Namespace;
    readonly image: ShellImage.Namespace;
    readonly menu: ShellMenu.Namespace;
    readonly tray: ShellTray.Namespace;
    readonly app: ShellApp.Namespace;
    readonly path: ShellPath.Namespace;
    /** Added by the second public API script, after the rest of the object. */
    readonly opener: ShellOpener.Namespace;
  }

  // ---- bridge globals ----------------------------------------------------------

  interface ShellInternals {
    readonly plugins: Record<string, unknown>;
    readonly metadata: {
      readonly currentWindow: { readonly label: string };
      readonly currentWebview: { readonly label: string };
    };
    invoke<T>(cmd: string, args?: ShellCore.InvokeArgs, options?: ShellCore.InvokeOptions): Promise<T>;
    transformCallback<T = unknown>(callback?: (response: T) => void, once?: boolean): number;
    unregisterCallback(id: number): void;
    runCallback(id: number, data: unknown): void;
    convertFileSrc(filePath: string, protocol?: string): string;
  }

  interface ShellEventPluginInternals {
    /** Stops the page from running the handler of listener `eventId`. */
    unregisterListener(event: string, eventId: number): void;
  }

  interface Window {
    __SHELL__: ShellApi;
    readonly __SHELL_EVENT_PLUGIN_INTERNALS__: ShellEventPluginInternals;
    readonly __SHELL_INTERNALS__: ShellInternals;
    readonly isShell: true;
  }
  var __SHELL__: ShellApi;
  /** The opener namespace, also where `__SHELL__` is absent. */
  var __SHELL_PLUGIN_OPENER__: ShellOpener.Namespace;
}
