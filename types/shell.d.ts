// Typed declarations of the page API that the launcher gives every page: the public object
// `window.__SHELL__` and the bridge globals a page may use. Game and front-end developers
// reference this file; `scripts/test` checks it against types/sample/.
//
// One section per namespace, in the order of `ShellApi` below. A namespace that is added to the
// page API adds its interface here and its member to `ShellApi`.

export {};

declare global {
  // ---- core ----------------------------------------------------------------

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

  // ---- image -----------------------------------------------------------------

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

  // ---- the public API object -------------------------------------------------

  interface ShellApi {
    readonly core: ShellCore.Namespace;
    readonly image: ShellImage.Namespace;
    readonly menu: ShellMenu.Namespace;
    readonly tray: ShellTray.Namespace;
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

  interface Window {
    __SHELL__: ShellApi;
    readonly __SHELL_INTERNALS__: ShellInternals;
    readonly isShell: true;
  }
  var __SHELL__: ShellApi;
}
